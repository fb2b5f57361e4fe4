#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// One of the embedded browsers' panels. The view of the browser is made with
// the panel, by the factory the program installs (tests and the command line
// run without one and see a blank panel).
class BrowserPanel : public QWidget
{
    Q_OBJECT
public:
    // Makes the view that shows the browser of that name ("_WebBrowserSend").
    using ViewFactory = std::function<QWidget *(const QString &browserName, QWidget *parent)>;
    static void setViewFactory(ViewFactory factory);
    // A view of the browser `browserName`; null without a factory.
    static QWidget *createView(const QString &browserName, QWidget *parent);

    // `name` is the panel's object name, `browserName` the browser it shows;
    // `tag` an optional small label on it ("SEND", "download") with its own
    // object name.
    BrowserPanel(const QString &name, const QString &browserName, const QString &tag,
                 const QString &tagName, QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }

signals:
    void tagClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_tag = nullptr;
    QWidget *m_view = nullptr;
};
