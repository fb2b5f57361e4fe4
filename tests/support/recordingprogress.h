#pragma once

#include "session/progress.h"

#include <QList>
#include <QStringList>

#include <functional>

// A progress panel for tests: keeps its visibility, every caption and the
// order of what it was told ("panel N", "show", "hide"), and can act when it
// is shown.
class RecordingProgress : public Progress
{
public:
    void ShowProcessPanel(int side) override
    {
        sides.append(side);
        calls.append(QStringLiteral("panel %1").arg(side));
    }
    void show() override
    {
        visible = true;
        calls.append(QStringLiteral("show"));
        if (onShow)
            onShow();
    }
    void hide() override
    {
        visible = false;
        calls.append(QStringLiteral("hide"));
    }
    bool isVisible() const override { return visible; }
    void setCaption(const QString &caption) override { captions.append(caption); }

    bool visible = false;
    QList<int> sides;
    QStringList calls;
    QStringList captions;
    std::function<void()> onShow;
};
