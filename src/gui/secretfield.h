#pragma once

#include <QObject>

class QAction;
class QLineEdit;

// Makes a line edit hold a secret (a session key, a refresh token): masked
// at all times unless the user shows it with the eye button inside the
// field, and wholly selected whenever the field takes the focus, so that a
// pasted key replaces the one it holds instead of joining it unseen.
class SecretField : public QObject
{
    Q_OBJECT
public:
    // Attaches itself to `edit` as a child; the eye button's action is named
    // after the field with "_Show" appended.
    explicit SecretField(QLineEdit *edit);

    // Masks the field again, as a freshly prepared dialog shows it.
    void conceal();
    bool isShown() const;
    QAction *toggleAction() const { return m_toggle; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(bool shown);

    QLineEdit *m_edit;
    QAction *m_toggle;
    bool m_focusByClick = false;
};
