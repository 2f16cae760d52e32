/*
 * Holds a group's settings and owns its header and footer bands, while report is a plain pointer
 * it does not delete.
 */
#pragma once

#include "band.h"
#include "group.h"

#include <QString>

#include <memory>

namespace voran::engine {

struct Group::Private
{
    QString name;
    QString field;
    QString outlineField;
    bool newPage = false;
    bool reprintHeader = false;
    bool keepTogether = false;
    bool outline = false;
    int index = 0;
    Report *report = nullptr;
    std::unique_ptr<Band> header;
    std::unique_ptr<Band> footer;
};

} // namespace voran::engine
