#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// One of the embedded browsers' panels. The browser itself is made the first
// time the panel is shown, by the factory the program installs (tests and
// the command line run without one and see a blank panel).
class BrowserPanel : public QWidget
{
    Q_OBJECT
public:
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;
    static void setViewFactory(ViewFactory factory);

    // `name` is the panel's object name; `tag` an optional small label on it
    // ("SEND", "download") with its own object name.
    BrowserPanel(const QString &name, const QString &tag, const QString &tagName,
                 QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }

signals:
    void tagClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_tag = nullptr;
    QWidget *m_view = nullptr;
};
