#pragma once

#include <QString>

#include <memory>

namespace voran::engine {

class Band;
class Report;

// A named group of a report: breaks when its field changes from one row to the next.
class Group
{
public:
    ~Group();
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    QString name() const;
    QString field() const;
    Band *header() const;
    Band *footer() const;
    Report *report() const;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    friend class TemplateLoader;
    Group();
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
