/*
 * Implements the draggable login panel, a frame holding two link labels and the login browser
 * view, which it reparents into its own layout. centre, bringToFront and sendToBack place the
 * panel over its parent and move it above or below the sibling controls. The mouse handlers move
 * the panel while the left button is held on its frame.
 */
#include "loginpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

LoginPanel::LoginPanel(QWidget *view, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("_PanelWebBrowserLogin"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // Because the size is fixed, centre can work from width and height alone.
    setFixedSize(PanelWidth, PanelHeight);
    setCursor(Qt::SizeAllCursor);
    setToolTip(QStringLiteral("按住边框可拖动登录窗口"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto *links = new QHBoxLayout;
    QLabel *close = addLink(QStringLiteral("关闭"), QStringLiteral("RzURLLabel1"));
    QLabel *confirm =
        addLink(QStringLiteral("确认已登录，我强制关闭此页"), QStringLiteral("RzURLLabel2"));
    connect(close, &QLabel::linkActivated, this, &LoginPanel::closeClicked);
    connect(confirm, &QLabel::linkActivated, this, &LoginPanel::confirmClicked);
    links->addWidget(confirm);
    links->addStretch(1);
    links->addWidget(close);
    layout->addLayout(links);
    // The view keeps the arrow cursor; only the frame around it shows the move cursor that invites
    // dragging.
    if (view) {
        view->setParent(this);
        view->setCursor(Qt::ArrowCursor);
        layout->addWidget(view, 1);
    } else {
        layout->addStretch(1);
    }
}

QLabel *LoginPanel::addLink(const QString &text, const QString &name)
{
    // The text is HTML-escaped before it goes into the anchor. Any activation emits the panel's
    // signal, and the href itself is never read.
    auto *label =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), this);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void LoginPanel::centre()
{
    const QWidget *window = parentWidget();
    if (!window)
        return;
    // Half sizes are rounded. A 1000 × 700 parent, for example, gives left lround(500 − 223.5) =
    // 277 and top lround(350 − 174.5) = 176, because lround rounds halves away from zero.
    const int left = int(std::lround(window->width() / 2.0 - width() / 2.0));
    const int top = int(std::lround(window->height() / 2.0 - height() / 2.0));
    move(left, top);
}

void LoginPanel::bringToFront()
{
    // The flag follows the visible state, so isInFront reports what the user sees.
    m_inFront = true;
    show();
    raise();
}

void LoginPanel::sendToBack()
{
    // Behind the controls it would still show through the gaps between them.
    m_inFront = false;
    lower();
    hide();
}

void LoginPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The press point inside the panel is kept, so moving the mouse doesn't make the panel's
        // corner jump to the cursor.
        m_grabOffset = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void LoginPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && parentWidget()) {
        // The panel follows the mouse, held at the point where it was grabbed.
        const QPoint topLeft = mapToParent(event->position().toPoint()) - m_grabOffset;
        move(topLeft);
    }
    QFrame::mouseMoveEvent(event);
}

void LoginPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any button ends the drag.
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}
