#pragma once

#include <QString>

// The progress panel: while it is visible a long operation runs and no other
// may start. Its cancel button hides it and sets SessionState::CancelRequested.
class Progress
{
public:
    virtual ~Progress();

    // Places the panel over a side's list (0 bought, 1 sold); other sides
    // leave it where it is. Does not show it.
    virtual void ShowProcessPanel(int side) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    // For captions that count "(n/total)": a determinate bar may follow them.
    virtual void setCount(int current, int total);
};

// A progress panel nobody sees: for the command line and benchmarks.
class SilentProgress : public Progress
{
public:
    void ShowProcessPanel(int) override {}
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    void setCaption(const QString &caption) override { m_caption = caption; }
    QString caption() const { return m_caption; }

private:
    bool m_visible = false;
    QString m_caption;
};
