#include "configdialog.h"

#include "fixedborder.h"
#include "platform/appinfo.h"
#include "session/prompt.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeerror.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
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

// A label whose sentence leaves a run of blanks for a field, with the field
// laid over that gap: the sentence reads whole, the number sits in it.
class GapLabel : public QLabel
{
public:
    GapLabel(const QString &sentence, QWidget *parent) : QLabel(sentence, parent)
    {
        static const QRegularExpression blanks(QStringLiteral(" {2,}"));
        const QRegularExpressionMatch gap = blanks.match(sentence);
        m_beforeGap = sentence.left(gap.capturedStart());
        m_gap = gap.captured();
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // `field` is a child of this label.
    void setField(QWidget *field)
    {
        m_field = field;
        setMinimumHeight(m_field->sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        if (!m_field)
            return;
        // Drawn text starts at the contents' left edge plus the margin.
        const QFontMetrics metrics(font());
        const int left = contentsRect().left() + margin() + metrics.horizontalAdvance(m_beforeGap);
        const int gapWidth = metrics.horizontalAdvance(m_gap);
        const int inset = 2;
        const int width = std::max(gapWidth - 2 * inset, m_field->minimumSizeHint().width());
        const int height = m_field->sizeHint().height();
        m_field->setGeometry(left + inset, (this->height() - height) / 2, width, height);
    }

private:
    QWidget *m_field = nullptr;
    QString m_beforeGap;
    QString m_gap;
};

} // namespace

ConfigDialog::ConfigDialog(Database &db, Prompt &prompt, QWidget *parent)
    : QDialog(parent, fixedBorderDialogFlags()), m_db(db), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TfrmConfig"));
    setWindowTitle(QStringLiteral("配置"));
    setModal(true);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(12);
    m_boughtDays = addDaysRow(
        rows, QStringLiteral("RzLabel1"),
        QStringLiteral("已买到的宝贝-[成交时间]： 软件启动时,默认日期间隔              天"),
        QStringLiteral("_Day_SRC"));
    m_soldDays = addDaysRow(
        rows, QStringLiteral("RzLabel2"),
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
    layout->addLayout(rows);
    layout->addLayout(buttonRow);

    setFixedSize(sizeHint());
}

QSpinBox *ConfigDialog::addDaysRow(QVBoxLayout *rows, const QString &labelName,
                                   const QString &sentence, const QString &spinName)
{
    auto *label = new GapLabel(sentence, this);
    label->setObjectName(labelName);
    auto *days = new QSpinBox(label);
    days->setObjectName(spinName);
    days->setRange(0, 30);
    days->setValue(7);
    label->setField(days);
    label->setBuddy(days);
    rows->addWidget(label);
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
