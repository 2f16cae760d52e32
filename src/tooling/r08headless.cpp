/*
 * Describes R08 to the headless tools: its names, its two switches, the factory for its window and
 * the two callbacks that work on that window. The runner calls applyOptions before the print and
 * exportWorkbook after it.
 */
#include "headlessreports_p.h"

#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"
#include "reports/r08/windowfactory.h"
#include "reports/r08/xlsxexport.h"

#include <QCheckBox>

#include <stdexcept>

namespace voran::tooling {

HeadlessReport r08HeadlessReport()
{
    using namespace reports::r08;
    HeadlessReport r;
    r.name = QStringLiteral("r08");
    r.title = QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento");
    // An empty value name makes an option a plain switch: the parser takes no argument after it.
    r.options = {
        {QStringLiteral("sem-conforme-para"), QString(), QStringLiteral("untick \"Exibir Conforme Para\"")},
        {QStringLiteral("assinaturas"), QString(), QStringLiteral("tick \"Exibir Assinaturas\"")},
    };
    r.newWindow = &newTF_RMapeamentoCamaraResfriamentoV6;
    r.applyOptions = [](QWidget *window, const RenderOptions &options) -> QString {
        auto *w = qobject_cast<TF_RMapeamentoCamaraResfriamentoV6 *>(window);
        if (!w)
            return QStringLiteral("r08: the window is not the R08 window");
        // This switch is negative, so its absence ticks the box. Both boxes are set on every run,
        // whatever state the window opened with.
        w->chkExibirConformePara()->setChecked(!options.flag(QStringLiteral("sem-conforme-para")));
        w->chkExibirAssinatura()->setChecked(options.flag(QStringLiteral("assinaturas")));
        return QString();
    };
    r.exportWorkbook = [](QWidget *window, const QString &path) {
        auto *w = qobject_cast<TF_RMapeamentoCamaraResfriamentoV6 *>(window);
        // This callback has no error text to return, so a wrong window is thrown.
        if (!w)
            throw std::runtime_error("r08: the window is not the R08 window");
        exportWorkbook(*w, path);
    };
    return r;
}

} // namespace voran::tooling
