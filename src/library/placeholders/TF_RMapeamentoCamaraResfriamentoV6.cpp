#include "TF_RMapeamentoCamaraResfriamentoV6.h"

#include "library/windowfactories.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TF_RMapeamentoCamaraResfriamentoV6::TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV6"));
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    setFixedSize(508, 435);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
}

QWidget *voran::library::newTF_RMapeamentoCamaraResfriamentoV6(QWidget *owner)
{
    return new TF_RMapeamentoCamaraResfriamentoV6(owner);
}
