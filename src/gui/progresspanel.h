#pragma once

#include "session/progress.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
struct SessionState;

// The progress panel _ProcessPanel: shown over a list while a long operation
// runs, with a caption and the cancel button "取消".
class ProgressPanel : public QFrame, public Progress
{
    Q_OBJECT
public:
    ProgressPanel(SessionState &state, QWidget *parent);

    // The two side panels the panel is placed over (0 bought, 1 sold).
    void setReferencePanels(QWidget *sourcePanel, QWidget *objectPanel);

    void ShowProcessPanel(int side) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    void setCaption(const QString &caption) override;
    void setCount(int current, int total) override;

    QString caption() const;

private:
    void CancelClick();

    SessionState &m_state;
    QWidget *m_sourcePanel = nullptr;
    QWidget *m_objectPanel = nullptr;
    QLabel *m_caption = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
