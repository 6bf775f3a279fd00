// orvhost utilities [--queue] FLAG…: the company utilities, each FLAG a key
// of the job's controls (flg_utilita_cont, flg_IVAesigDiff, …). Without
// --queue the job runs at once through its frame (validation, run, end step)
// and its errors and warnings are printed; with --queue it is validated and
// queued for `orvhost jobs`, which runs it. The rules of the company-utilities
// window hold: the user needs the right to run its entry (UTILAZI), only the
// utilities whose modules are active for the company are offered, a
// dependent utility goes only with its main one, and without the open-items
// module the unused open items are deleted as well. An unknown flag, or one
// the window never shows, is wrong use of the command line: the flags the
// window offers are listed. The report of a run not done goes to stderr.
#include <algorithm>
#include <iostream>

#include "forms/utilities/utilities_catalogue.h"
#include "host/command.h"
#include "host/session.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/error_list_view.h"
#include "suite/interfaces/job_arguments.h"

namespace orv::host {
namespace {

constexpr Flag kUtilitiesFlags[] = {{"--queue"}};
constexpr const char* kFrame = "ORVBGUtilitaAzi.clsElabora";
constexpr const char* kCorrelation = "ORVBGUtilitaAzi.clsCrUtilitaAzi";
constexpr int32_t kValida = 0x2, kAccoda = 0x1, kElabora = 0x10, kFineElabora = 0x40;
constexpr int32_t kNoElaborazione = static_cast<int32_t>(0x80041DB6);  // the user may not run the entry

Variant ref(Variant& v) { return Variant::byRef(v); }

// Each entry of a list as "number text (source)".
void printList(std::ostream& out, const Variant& list, const char* kind) {
    const ErrorListView l(list);
    for (int32_t i = 0; i < l.size(); ++i) {
        const std::string number = vb::CStr(l.item(i, ListItem::Number)), source = vb::CStr(l.item(i, ListItem::Source));
        out << kind << ": " << (number == "0" ? "" : number + " ") << vb::CStr(l.item(i, ListItem::Text))
                  << (source.empty() ? "" : " (" + source + ")") << "\n";
    }
}

int runUtilities(const Arguments& args) {
    const Command& self = *findCommand("utilities");
    const bool queue = args.has("--queue");
    const std::vector<std::string> flags(args.begin(), args.end());
    if (flags.empty()) return usageError(self, "name at least one utility");
    const auto named = [&](std::string_view key) { return std::find(flags.begin(), flags.end(), key) != flags.end(); };
    // The utilities the window shows, the only ones a run may name.
    std::string shown;
    for (const companyutilities::Utility& u : companyutilities::kUtilities)
        if (u.visible) shown += " " + std::string(u.key);
    for (const std::string& f : flags) {
        const companyutilities::Utility* u = companyutilities::findUtility(f);
        if (!u) return usageError(self, "unknown utility " + f + "; the utilities are:" + shown);
        if (!u->visible)
            return usageError(self, f + " is not offered: the window never shows it; the utilities are:" + shown);
        // As in the window, a dependent box is ticked only with its main box.
        for (const companyutilities::Dependency& d : companyutilities::kDependencies)
            if (d.dependent == f && !named(d.main))
                return usageError(self, f + " goes only with " + std::string(d.main));
    }
    requireDatabase();
    Variant transazione = createComponent("ORVTransazione.clsTransazione");
    Variant info = sessionInfo(transazione);
    // The window's rules: the user's right to run the entry, and the utilities
    // offered to the company by its active modules.
    {
        Variant profiles = createComponent("ORVProfiliUtenti.clsProfiliUtenti");
        std::array<Variant, 3> who{ref(transazione), ref(info), Variant(std::string(companyutilities::kSubvoce))};
        Variant rights = call(profiles, "AbilitazioniUtente", who);
        if (!vb::CBool(getProperty(rights, "ElaborazioneConsentita"))) {
            Variant msg = createComponent("ORVMsgAppMTS.clsMsgAppMTS");
            Variant number(kNoElaborazione);
            std::array<Variant, 5> m{ref(number), Variant(""), Variant(""), Variant(""), Variant("")};
            const std::string text = vb::Trim(vb::CStr(call(msg, "TestoMessaggio", m)));
            std::cerr << "orvhost utilities: error " << hexNumber(kNoElaborazione) << (text.empty() ? "" : ": " + text)
                      << ": the user " << vb::CStr(getProperty(info, "CodUtente"))
                      << " has no right to run the company utilities (" << companyutilities::kSubvoce << ")\n";
            return kExitFailed;
        }
    }
    Variant util = createComponent("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    const auto active = [&](std::string_view modules) {
        std::array<Variant, 2> a{Variant(std::string(modules)), ref(info)};
        return vb::CBool(call(util, "ModuloAttivo", a));
    };
    for (const std::string& f : flags) {
        const companyutilities::Utility& u = *companyutilities::findUtility(f);
        if (!companyutilities::offered(u, active)) {
            std::cerr << "orvhost utilities: " << f << " is not offered to this company: its module (" << u.modules
                      << ") is not active\n";
            return kExitFailed;
        }
    }
    Variant correlation = createComponent(kCorrelation);
    std::array<Variant, 2> bagArgs{ref(transazione), info};
    Variant controlli = call(correlation, "TornaControlli", bagArgs);
    auto tick = [&](std::string_view key) {
        std::array<Variant, 2> set{Variant(std::string(key)), Variant("1")};
        call(controlli, "ImpostaValore", set);
    };
    for (const std::string& f : flags) tick(f);
    // Without the open-items module nothing can use an open item: the unused ones are deleted, as from the window.
    if (!active(companyutilities::kModuloPartite)) tick(companyutilities::kCancPartite);
    Variant opzioni = createComponent("ORVSystem.clsElabOpzioni");
    letProperty(opzioni, "CodiceSubvoce", Variant(std::string(companyutilities::kSubvoce)));
    letProperty(opzioni, "ClasseCorrelazione", Variant(kCorrelation));
    letProperty(opzioni, "ClasseElabora", Variant(kFrame));
    letProperty(opzioni, "ClasseMultiAzi", Variant(""));
    const int32_t run = kValida | kElabora | kFineElabora;
    Variant azione(queue ? kValida | kAccoda : run);
    Variant formule, parametri, errori, warning, where(""), gestVal = Variant::nothing(),
        elabSystem = Variant::nothing(), sql(""), bloccanti(false), objectParam = Variant::nothing(),
        pianifica = Variant::nothing();
    if (queue) {
        // The job the server runs: validation, run and end step, with these arguments.
        Variant bkg = createComponent("ORVUtilitaBKG.clsUtilitaBKG");
        std::array<Variant, 10> prep{Variant(run), ref(controlli), ref(formule), ref(parametri), where,
                                     sql,          Variant(false), Variant(false), ref(objectParam), ref(opzioni)};
        call(bkg, "PreparaElaborazione", prep);
    }
    Variant frame = createComponent(kFrame);
    FrameArguments a;
    a.ref(JobArg::Controlli, controlli).ref(JobArg::Formule, formule).ref(JobArg::Parametri, parametri);
    a.ref(JobArg::Transazione, transazione).ref(JobArg::Azione, azione).ref(JobArg::Errori, errori);
    a.ref(JobArg::Warning, warning).ref(JobArg::Where, where).ref(JobArg::GestVal, gestVal);
    a.ref(JobArg::InfoSystem, info).ref(JobArg::Opzioni, opzioni).ref(JobArg::ElabSystem, elabSystem);
    a.ref(JobArg::Sql, sql).set(JobArg::TransazioneAttiva, Variant(false));
    a.ref(JobArg::WarningBloccanti, bloccanti).ref(JobArg::ObjectParam, objectParam);
    a.ref(JobArg::Pianifica, pianifica);
    auto& callArgs = a.args();
    const bool ok = vb::CBool(call(frame, "AvviaElabora", callArgs));
    // A run that was done (or queued) is a result; the report of one that was not is an error.
    std::ostream& report = ok ? std::cout : std::cerr;
    printList(report, errori, "error");
    printList(report, warning, "warning");
    if (ok && queue)
        std::cout << "utilities: queued as job " << vb::CStr(getProperty(opzioni, "IdElaborazione")) << "\n";
    else if (ok)
        std::cout << "utilities: done\n";
    else
        std::cerr << "utilities: not done\n";
    return ok ? kExitOk : kExitFailed;
}

const bool utilitiesAdded = addCommand({"utilities", "utilities [--queue] FLAG...",
                               "runs the company utilities named by their flags, or queues them for orvhost jobs",
                               &runUtilities, [] {
                                   std::string out = detailLine("--queue", "validate the run and queue it for "
                                                                           "orvhost jobs instead of running it now") +
                                                     detailLine("FLAG", "a utility to run, by its flag; one or more of:");
                                   size_t widest = 0;
                                   for (const companyutilities::Utility& u : companyutilities::kUtilities)
                                       widest = std::max(widest, u.key.size());
                                   for (const companyutilities::Utility& u : companyutilities::kUtilities)
                                       if (u.visible)
                                           out += detailLine("  " + std::string(u.key), u.caption, widest + 6);
                                   return out;
                               },
                               kUtilitiesFlags});

}  // namespace
}  // namespace orv::host
