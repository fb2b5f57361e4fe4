/*
 * Shows a fixed-size white framed panel with a bar, a caption and a cancel button, and serves as
 * the window's Progress object. It starts hidden and is placed over one of the two panels given to
 * setReferencePanels. show puts the bar back into busy mode, and setCount turns it into a count.
 * Cancel hides the panel and flags the shared SessionState, so the running operation can see that
 * it should stop.
 */
#include "progresspanel.h"

#include "session/sessionstate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

ProgressPanel::ProgressPanel(SessionState &state, QWidget *parent) : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("_ProcessPanel"));
    setFixedSize(370, 98);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // A busy bar stands for the animation; it turns into a count when the
    // operation knows its total.
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);

    m_caption = new QLabel(QStringLiteral("正在处理中..."), this);
    m_caption->setObjectName(QStringLiteral("_lblCaption"));
    m_caption->setWordWrap(true);

    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("_Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressPanel::CancelClick);

    auto *row = new QHBoxLayout;
    row->addWidget(m_caption, 1);
    row->addWidget(m_cancel, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_bar);
    layout->addLayout(row, 1);
    // Starts hidden; nothing appears until show is called.
    QFrame::hide();
}

void ProgressPanel::setReferencePanels(QWidget *sourcePanel, QWidget *objectPanel)
{
    m_sourcePanel = sourcePanel;
    m_objectPanel = objectPanel;
}

void ProgressPanel::ShowProcessPanel(int side)
{
    // Any side other than 0 or 1, or a call before setReferencePanels, leaves the panel where it
    // is.
    QWidget *reference = side == 0 ? m_sourcePanel : side == 1 ? m_objectPanel : nullptr;
    if (!reference || !parentWidget())
        return;
    // Centred across the side, a little above the middle of its height.
    const QPoint topLeft = reference->mapTo(parentWidget(), QPoint(0, 0));
    // For a reference 400 high whose top is at y 50, the panel's top goes to 200 + 50 - 10 = 240.
    const int top = int(std::lround(reference->height() / 2.0)) + topLeft.y() - 10;
    // For a reference 800 wide at x 30, the left edge is 400 - 185 + 30 = 245, given the fixed
    // width of 370.
    const int left = int(std::lround(reference->width() / 2.0 - width() / 2.0)) + topLeft.x();
    move(left, top);
}

void ProgressPanel::show()
{
    // Back to busy mode, so that a count left over from an earlier operation does not show.
    m_bar->setRange(0, 0);
    QFrame::show();
    raise();
}

void ProgressPanel::hide()
{
    QFrame::hide();
}

bool ProgressPanel::isVisible() const
{
    // True from show until hide, whether or not the parent is on screen.
    return !isHidden();
}

void ProgressPanel::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void ProgressPanel::setCount(int current, int total)
{
    // A zero or negative total leaves the bar as it is, busy or counting.
    if (total <= 0)
        return;
    m_bar->setRange(0, total);
    m_bar->setValue(current);
}

QString ProgressPanel::caption() const
{
    return m_caption->text();
}

void ProgressPanel::CancelClick()
{
    hide();
    // Clears TLOGIN.ResumeDetails, sets CancelRequested and counts the click in the shared state.
    m_state.TLOGIN.ResumeDetails = 0;
    m_state.CancelRequested = true;
    ++m_state.cancelClicks;
}
