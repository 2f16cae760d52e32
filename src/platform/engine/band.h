#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace voran::engine {

class Element;
class Group;
class Report;

// A named band of a template. Code binds its before-print handler, which runs every
// time the band is about to print (again on a reprint), and may hide the band.
class Band
{
public:
    enum class Kind {
        Title,
        PageHeader,
        ColumnHeader,
        GroupHeader,
        Detail,
        GroupFooter,
        ColumnFooter,
        Summary,
        PageFooter
    };

    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    QString name() const;
    Kind kind() const;
    static QString kindName(Kind kind);
    double height() const; // design height, mm
    Report *report() const;
    Group *group() const; // for group headers and footers
    const std::vector<std::unique_ptr<Element>> &elements() const;

    bool isVisible() const;
    void setVisible(bool visible);

    void setBeforePrint(std::function<void()> handler);

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    friend class TemplateLoader;
    Band();
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
