/*
 * Describes R10 to the headless tools, with one option of its own that takes a value. The parser
 * only stores that value as text; applyOptions checks it once the window is open and passes it to
 * the window before the print.
 */
#include "headlessreports_p.h"

#include "reports/r10/U_RMapaRegistroPHV6.h"
#include "reports/r10/windowfactory.h"
#include "reports/r10/xlsxexport.h"

#include <stdexcept>

namespace voran::tooling {

HeadlessReport r10HeadlessReport()
{
    using namespace reports::r10;
    HeadlessReport r;
    r.name = QStringLiteral("r10");
    r.title = QStringLiteral("R10 - Registro de pH em Meias Carcaças");
    r.options = {
        {QStringLiteral("situacao"), QStringLiteral("0|1|2"),
         QStringLiteral("\"Situação\": 0 Conforme, 1 Não Conforme, 2 Todas (default 2)")},
    };
    r.newWindow = &newTF_RMapaRegistroPHV6;
    r.applyOptions = [](QWidget *window, const RenderOptions &options) -> QString {
        auto *w = qobject_cast<TF_RMapaRegistroPHV6 *>(window);
        if (!w)
            return QStringLiteral("r10: the window is not the R10 window");
        // The fallback "2" has to agree with the default named in the help text above.
        const QString situacao = options.extra.value(QStringLiteral("situacao"), QStringLiteral("2"));
        static const QStringList allowed{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        // The text itself is compared, not its number, so "01" is refused although toInt would
        // read it as 1. After this test toInt cannot fail.
        if (!allowed.contains(situacao))
            return QStringLiteral("--situacao must be 0, 1 or 2, not '%1'").arg(situacao);
        w->setRgSituacaoItemIndex(situacao.toInt());
        return QString();
    };
    r.exportWorkbook = [](QWidget *window, const QString &path) {
        auto *w = qobject_cast<TF_RMapaRegistroPHV6 *>(window);
        // The runner hands over a plain QWidget; the cast makes sure it is this report's window
        // before its data is exported.
        if (!w)
            throw std::runtime_error("r10: the window is not the R10 window");
        exportWorkbook(*w, path);
    };
    return r;
}

} // namespace voran::tooling
