#pragma once

#include "document.h"

#include <QString>

#include <vector>

namespace voran::engine {

// A text element that did not print whole: cut with "…", shown as "###", or wrapped
// inside a word or code. `fault`: what a reader cannot tell from the page — a number
// that does not print, a text cut without its mark, a code split in two.
struct FitFinding
{
    int page = 0; // 1-based
    QString element;
    Fit fit = Fit::Cut;
    QString value;   // the whole value
    QString printed; // the element's lines on the page, joined by "|"
    int shown = 0;
    bool number = false;
    bool fault = false;
};

// Every cut, overflowing or split text of the document, in page order.
std::vector<FitFinding> auditFit(const Document &document);

// One line per finding: page, element, fit, what printed and the whole value.
QString describe(const FitFinding &finding);

} // namespace voran::engine
