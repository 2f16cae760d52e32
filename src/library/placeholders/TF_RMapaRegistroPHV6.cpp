#include "TF_RMapaRegistroPHV6.h"

#include "library/windowfactories.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TF_RMapaRegistroPHV6::TF_RMapaRegistroPHV6(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_RMapaRegistroPHV6"));
    setWindowTitle(QStringLiteral("R10 - Registro de pH em Meias Carcaças"));
    setFixedSize(560, 502);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
}

QWidget *voran::library::newTF_RMapaRegistroPHV6(QWidget *owner)
{
    return new TF_RMapaRegistroPHV6(owner);
}
