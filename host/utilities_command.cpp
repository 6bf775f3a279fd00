// orvhost utilities [--queue] FLAG…: the company utilities, each FLAG a key
// of the job's controls (flg_utilita_cont, flg_IVAesigDiff, …). Without
// --queue the job runs at once through its frame (validation, run, end step)
// and its errors and warnings are printed; with --queue it is validated and
// queued for `orvhost jobs`, which runs it. An unknown flag is wrong use of
// the command line: the valid flags are listed.
#include <iostream>

#include "host/command.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::host {
namespace {

constexpr const char* kFrame = "ORVBGUtilitaAzi.clsElabora";
constexpr const char* kCorrelation = "ORVBGUtilitaAzi.clsCrUtilitaAzi";
constexpr int32_t kValida = 0x2, kAccoda = 0x1, kElabora = 0x10, kFineElabora = 0x40;

Variant ref(Variant& v) { return Variant::byRef(v); }

// Each entry of a list as "number text (source)".
void printList(const Variant& list, const char* kind) {
    const Variant& l = list.deref();
    if (!l.isArray() || !l.asArray().allocated() || l.asArray().dims() != 2) return;
    const SafeArray& a = l.asArray();
    for (int32_t i = a.lbound(2); i <= a.ubound(2); ++i) {
        const std::string number = vb::CStr(a.at(0, i)), source = vb::CStr(a.at(2, i));
        std::cout << kind << ": " << (number == "0" ? "" : number + " ") << vb::CStr(a.at(1, i))
                  << (source.empty() ? "" : " (" + source + ")") << "\n";
    }
}

int runUtilities(std::span<const std::string> args) {
    const Command& self = *findCommand("utilities");
    bool queue = false;
    std::vector<std::string> flags;
    for (const std::string& a : args) {
        if (a == "--queue") queue = true;
        else flags.push_back(a);
    }
    if (flags.empty()) return usageError(self, "name at least one utility");
    requireDatabase();
    Variant transazione = createComponent("ORVTransazione.clsTransazione");
    Variant info = createComponent("ORVSystem.clsInfoSystem");
    Variant correlation = createComponent(kCorrelation);
    std::array<Variant, 2> bagArgs{ref(transazione), info};
    Variant controlli = call(correlation, "TornaControlli", bagArgs);
    for (const std::string& f : flags) {
        std::array<Variant, 1> key{Variant(f)};
        if (!vb::CBool(call(controlli, "Esiste", key))) {
            std::string known;
            Variant list = getProperty(controlli, "ElencoObbligatori");
            for (const Variant& k : list.asArray().data()) known += " " + vb::CStr(k);
            return usageError(self, "unknown utility " + f + "; the utilities are:" + known);
        }
        std::array<Variant, 2> set{Variant(f), Variant("1")};
        call(controlli, "ImpostaValore", set);
    }
    Variant opzioni = createComponent("ORVSystem.clsElabOpzioni");
    letProperty(opzioni, "ClasseElabora", Variant(kFrame));
    letProperty(opzioni, "ClasseCorrelazione", Variant(kCorrelation));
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
    std::array<Variant, 17> callArgs{ref(controlli), ref(formule),   ref(parametri),  ref(transazione),
                                     ref(azione),    ref(errori),    ref(warning),    ref(where),
                                     ref(gestVal),   ref(info),      ref(opzioni),    ref(elabSystem),
                                     ref(sql),       Variant(false), ref(bloccanti),  ref(objectParam),
                                     ref(pianifica)};
    const bool ok = vb::CBool(call(frame, "AvviaElabora", callArgs));
    printList(errori, "error");
    printList(warning, "warning");
    if (ok && queue)
        std::cout << "utilities: queued as job " << vb::CStr(getProperty(opzioni, "IdElaborazione")) << "\n";
    else if (ok)
        std::cout << "utilities: done\n";
    else
        std::cout << "utilities: not done\n";
    return ok ? kExitOk : kExitFailed;
}

const bool added = addCommand({"utilities", "utilities [--queue] FLAG...",
                               "runs the company utilities named by their flags, or queues them for orvhost jobs",
                               &runUtilities});

}  // namespace
}  // namespace orv::host
