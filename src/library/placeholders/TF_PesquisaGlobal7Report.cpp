#include "TF_PesquisaGlobal7Report.h"

#include "library/windowfactories.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFixedSize(526, 380);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
}

QWidget *voran::library::newTF_PesquisaGlobal7Report(QWidget *owner)
{
    return new TF_PesquisaGlobal7Report(owner);
}
