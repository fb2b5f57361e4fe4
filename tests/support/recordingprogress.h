#pragma once

#include "session/progress.h"

#include <QStringList>

// A progress panel for tests: keeps its visibility and every caption.
class RecordingProgress : public Progress
{
public:
    void ShowProcessPanel(int side) override { sides.append(side); }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void setCaption(const QString &caption) override { captions.append(caption); }

    bool visible = false;
    QList<int> sides;
    QStringList captions;
};
