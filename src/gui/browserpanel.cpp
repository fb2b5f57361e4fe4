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
    : QWidget(parent), m_browserName(browserName)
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
    m_layout->addStretch(1);
}

void BrowserPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_view && viewFactory()) {
        m_view = viewFactory()(m_browserName, this);
        if (m_view) {
            m_layout->takeAt(m_layout->count() - 1); // the stretch gives way to the page
            m_layout->addWidget(m_view, 1);
        }
    }
}

bool BrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tag && event->type() == QEvent::MouseButtonRelease)
        emit tagClicked();
    return QWidget::eventFilter(watched, event);
}
