#include "interfacedialog.h"

#include "session/prompt.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtDebug>

InterfaceDialog::InterfaceDialog(Database &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      m_db(db)
{
    setObjectName(QStringLiteral("TfrmInterface"));
    setWindowTitle(QStringLiteral("选择发货接口"));
    setModal(true);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("_ntype"));
    m_type->addItems(
        {QStringLiteral("模拟访问淘宝网页发货"), QStringLiteral("淘宝标准API接口发货")});
    m_type->setMinimumWidth(220);

    auto *label = new QLabel(QStringLiteral("接  口(&I):"), this);
    label->setBuddy(m_type);

    auto *confirmButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    confirmButton->setObjectName(QStringLiteral("_Confirm"));
    confirmButton->setDefault(true);
    auto *exitButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    exitButton->setObjectName(QStringLiteral("_Exit"));

    connect(confirmButton, &QPushButton::clicked, this, &InterfaceDialog::confirm);
    connect(exitButton, &QPushButton::clicked, this, &InterfaceDialog::reject);

    auto *choiceRow = new QHBoxLayout;
    choiceRow->addWidget(label);
    choiceRow->addWidget(m_type, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(confirmButton);
    buttonRow->addWidget(exitButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(choiceRow);
    layout->addLayout(buttonRow);

    // A fixed single border: the dialog cannot be resized.
    setFixedSize(sizeHint());
}

InterfaceDialog::InterfaceDialog(Database &db, Prompt &prompt, QWidget *parent)
    : InterfaceDialog(db, parent)
{
    m_prompt = &prompt;
}

int InterfaceDialog::interfaceType() const
{
    return m_interfaceType;
}

void InterfaceDialog::showEvent(QShowEvent *event)
{
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
}

void InterfaceDialog::load()
{
    // The first row's nType is the last choice; without a row, or with a
    // value that names no item, the first item stays selected.
    try {
        Statement users = m_db.prepare(QStringLiteral("select * from _users"));
        if (users.next()) {
            bool ok = false;
            const int stored = users.value(QStringLiteral("nType")).toInt(&ok);
            if (ok && stored >= 0 && stored < m_type->count())
                m_type->setCurrentIndex(stored);
        }
    } catch (const StoreError &error) {
        showError(error.message());
    }
}

void InterfaceDialog::confirm()
{
    m_interfaceType = m_type->currentIndex();
    try {
        // Every row takes the choice. An empty table keeps nothing, so the
        // next start offers the first item again.
        m_db.exec(QStringLiteral("update _users set nType=") + QString::number(m_interfaceType));
    } catch (const StoreError &error) {
        showError(error.message());
        return;
    }
    accept();
}

void InterfaceDialog::showError(const QString &text)
{
    if (m_prompt)
        m_prompt->message(text, Prompt::Icon::Error, QStringLiteral("提示"));
    else
        qWarning().noquote() << text;
}
