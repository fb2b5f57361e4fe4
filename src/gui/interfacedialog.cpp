/*
 * Builds the modal start-up dialog that picks the shipping interface. The combo box lists the two
 * InterfaceType captions in enum order, so an item's index is the type's integer value. Each
 * non-spontaneous show loads the offered type from the InterfaceChoice. Confirming hands the
 * picked type back to the choice, and the dialog closes only when the choice accepts it.
 * DialogInterfaceChooser runs the dialog with exec and reports a type only when the dialog is
 * accepted.
 */
#include "interfacedialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// CustomizeWindowHint is given without a close-button hint, so the title bar has no close button;
// the two buttons, or Escape (which rejects), end the dialog.
InterfaceDialog::InterfaceDialog(InterfaceChoice &choice, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_choice(choice)
{
    setObjectName(QStringLiteral("TfrmInterface"));
    setWindowTitle(QStringLiteral("选择发货接口"));
    setModal(true);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("_ntype"));
    // The item order must match InterfaceType, because load and confirm convert between index and
    // type with plain casts: WebPages is item 0 and TopApi is item 1.
    m_type->addItems({InterfaceChoice::caption(InterfaceType::WebPages),
                      InterfaceChoice::caption(InterfaceType::TopApi)});
    m_type->setMinimumWidth(220);

    auto *label = new QLabel(QStringLiteral("接  口(&I):"), this);
    label->setBuddy(m_type);

    auto *confirmButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    confirmButton->setObjectName(QStringLiteral("_Confirm"));
    // As the default button, Confirm answers Enter anywhere in the dialog.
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

void InterfaceDialog::showEvent(QShowEvent *event)
{
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
}

void InterfaceDialog::load()
{
    // The offered type's integer value doubles as the combo index; an offered TopApi, for example,
    // selects item 1.
    m_type->setCurrentIndex(int(m_choice.offered()));
}

void InterfaceDialog::confirm()
{
    // This is the reverse of load's cast: item 1 becomes InterfaceType 1.
    const auto type = InterfaceType(m_type->currentIndex());
    // A choice the store refused is shown, and the dialog stays open.
    if (!m_choice.confirm(type))
        return;
    // The type is recorded only after the store accepted it, so interfaceType() never holds a
    // refused choice.
    m_interfaceType = type;
    accept();
}

bool DialogInterfaceChooser::choose(InterfaceChoice &choice, InterfaceType *chosen)
{
    InterfaceDialog dialog(choice, m_parent);
    // Exit, Escape or any other reject returns false and leaves *chosen untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.interfaceType();
    return true;
}
