#include "TF_PesquisaGlobal7.h"

#include "library/windowfactories.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFixedSize(506, 360);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
}

QWidget *voran::library::newTF_PesquisaGlobal7(QWidget *owner)
{
    return new TF_PesquisaGlobal7(owner);
}
