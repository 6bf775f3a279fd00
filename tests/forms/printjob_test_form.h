// ORVTestPrintJob.clsUrProva: a print/processing component on the template
// that exists for the template's tests and for `orvhost jobs`: its job is the
// report launch of ORVBGLanciaStampe (frame and correlation by ProgID), for
// one company, so that its company check lets every run go on. Its form
// carries one text box, whose value goes into the controls bag as
// "des_nota" and so into the report.
#pragma once

#include "forms/printjob/printjob_entry.h"

namespace orv::test {

extern const printjob::PrintJobDescriptor kFrmUrProva;
extern const printjob::EntryDescriptor kClsUrProva;

class frmUrProva final : public printjob::PrintJobForm {
public:
    frmUrProva() : PrintJobForm(kFrmUrProva) {}
    bool ControllaAziende(Variant& aziende) override;
    void CreaControlli() override;
    void ControlliToParametri() override;
};

class clsUrProva final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrProva() : PrintJobEntry(kClsUrProva) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace orv::test
