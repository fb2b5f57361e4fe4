#include "browserpanel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

BrowserPanel::ViewFactory &viewFactory()
{
    static BrowserPanel::ViewFactory factory;
    return factory;
}

} // namespace

void BrowserPanel::setViewFactory(ViewFactory factory)
{
    viewFactory() = std::move(factory);
}

QWidget *BrowserPanel::createView(const QString &browserName, QWidget *parent)
{
    return viewFactory() ? viewFactory()(browserName, parent) : nullptr;
}

BrowserPanel::BrowserPanel(const QString &name, const QString &browserName, const QString &tag,
                           const QString &tagName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (!tag.isEmpty()) {
        m_tag = new QLabel(tag, this);
        m_tag->setObjectName(tagName);
        m_tag->setCursor(Qt::PointingHandCursor);
        m_tag->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgb(48,93,184);"
                                            " padding: 1px 6px; }"));
        m_tag->installEventFilter(this);
        m_layout->addWidget(m_tag, 0, Qt::AlignLeft);
    }
    // The browser view is made now, while the window is still being built
    // and not yet shown: a web view draws through a texture, and the first
    // such child added to a window already on screen makes the window
    // recreate its native surface, which blanks it for seconds.
    m_view = createView(browserName, this);
    if (m_view)
        m_layout->addWidget(m_view, 1);
    else
        m_layout->addStretch(1);
}

bool BrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tag && event->type() == QEvent::MouseButtonRelease)
        emit tagClicked();
    return QWidget::eventFilter(watched, event);
}
