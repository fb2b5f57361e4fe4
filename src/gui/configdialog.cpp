#include "configdialog.h"

#include "platform/appinfo.h"
#include "session/prompt.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeerror.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

namespace {

// The text of a whole number, as the stored parameters hold it; nothing for
// anything else, the empty text included.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString notANumberMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace

ConfigDialog::ConfigDialog(Database &db, Prompt &prompt, QWidget *parent)
    : QDialog(parent), m_db(db), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TfrmConfig"));
    setWindowTitle(QStringLiteral("配置"));
    setModal(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(12);
    m_boughtDays = addDaysRow(
        grid, 0, QStringLiteral("RzLabel1"),
        QStringLiteral("已买到的宝贝-[成交时间]： 软件启动时,默认日期间隔              天"),
        QStringLiteral("_Day_SRC"));
    m_soldDays = addDaysRow(
        grid, 1, QStringLiteral("RzLabel2"),
        QStringLiteral("已卖出的宝贝-[成交时间]： 软件启动时,默认日期间隔              天"),
        QStringLiteral("_Day_Obj"));

    auto *saveButton = new QPushButton(QStringLiteral("确认(&O)"), this);
    saveButton->setObjectName(QStringLiteral("RzButton1"));
    auto *cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("RzButton2"));
    connect(saveButton, &QPushButton::clicked, this, &ConfigDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &ConfigDialog::reject);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(saveButton);
    buttonRow->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(20);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);

    setFixedSize(sizeHint());
}

QSpinBox *ConfigDialog::addDaysRow(QGridLayout *grid, int row, const QString &labelName,
                                   const QString &sentence, const QString &spinName)
{
    // The sentence leaves a gap for the number before its last word 天. The
    // row shows the words before the gap, the spin box, then 天; the label
    // keeps the whole sentence as its accessible name.
    auto *label = new QLabel(sentence.chopped(1).trimmed(), this);
    label->setObjectName(labelName);
    label->setAccessibleName(sentence);

    auto *days = new QSpinBox(this);
    days->setObjectName(spinName);
    days->setRange(0, 30);
    days->setValue(7);
    label->setBuddy(days);

    auto *unit = new QLabel(sentence.right(1), this);
    unit->setObjectName(spinName + QStringLiteral("_Unit"));

    grid->addWidget(label, row, 0);
    grid->addWidget(days, row, 1);
    grid->addWidget(unit, row, 2);
    return days;
}

void ConfigDialog::showEvent(QShowEvent *event)
{
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
}

void ConfigDialog::load()
{
    // Both values are read before either box changes: when one of them is no
    // whole number the boxes keep what they showed.
    try {
        const QString boughtText = GetParameter(m_db, ParameterKey::BoughtDaysBack);
        const QString soldText = GetParameter(m_db, ParameterKey::SoldDaysBack);
        const std::optional<int> bought = wholeNumber(boughtText);
        if (!bought) {
            m_prompt.message(notANumberMessage(boughtText), Prompt::Icon::Error, AppInfo::title());
            return;
        }
        const std::optional<int> sold = wholeNumber(soldText);
        if (!sold) {
            m_prompt.message(notANumberMessage(soldText), Prompt::Icon::Error, AppInfo::title());
            return;
        }
        // A number outside the range shows as the nearest end of it.
        m_boughtDays->setValue(*bought);
        m_soldDays->setValue(*sold);
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
}

void ConfigDialog::save()
{
    try {
        SetParameter(m_db, ParameterKey::BoughtDaysBack, QString::number(m_boughtDays->value()));
        SetParameter(m_db, ParameterKey::SoldDaysBack, QString::number(m_soldDays->value()));
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
        return;
    }
    m_prompt.message(QStringLiteral("成功保存配置，请确认."), Prompt::Icon::Information,
                     QStringLiteral("提示"));
}
