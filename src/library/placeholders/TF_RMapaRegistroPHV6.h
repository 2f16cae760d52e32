#pragma once

#include <QDialog>

// Stands in for the R10 report window in builds without its layer: the class name, caption and
// size the library's start-up and exports rely on, and a way to close it.
class TF_RMapaRegistroPHV6 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_RMapaRegistroPHV6(QWidget *owner = nullptr);
};
