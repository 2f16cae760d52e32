#pragma once

#include <QDialog>

// Stands in for the single-choice search dialog in builds without its layer: the class name, caption and
// size the library's start-up and exports rely on, and a way to close it.
class TF_PesquisaGlobal7 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget *owner = nullptr);
};
