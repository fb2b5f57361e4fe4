#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

// The login panel _PanelWebBrowserLogin: the login browser with the links
// "关闭" and "确认已登录，我强制关闭此页", a fixed 447 × 349 panel over the
// main window. It lies behind the window's controls until the user has to act
// in it; then it comes to the front. The user can drag it by its frame.
class LoginPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 447;
    static constexpr int PanelHeight = 349;

    // `view` shows the login browser; null leaves the panel blank (tests).
    LoginPanel(QWidget *view, QWidget *parent);

    // Centres the panel on its parent; its place among the controls stays.
    void centre();
    void bringToFront();
    void sendToBack();
    // True while the panel lies over the window's controls.
    bool isInFront() const { return m_inFront; }

signals:
    void closeClicked();   // RzURLLabel1, "关闭"
    void confirmClicked(); // RzURLLabel2, "确认已登录，我强制关闭此页"

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *addLink(const QString &text, const QString &name);

    bool m_inFront = false;
    bool m_dragging = false;
    QPoint m_grabOffset;
};
