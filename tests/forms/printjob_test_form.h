// ORVTestPrintJob.clsUrProva: a print/processing component on the template
// that exists for the template's tests and for `orvhost jobs`: its job is the
// report launch of ORVBGLanciaStampe (frame and correlation by ProgID), for
// one company, so that its company check lets every run go on. Its form
// carries one text box with its text wrapper, whose value goes into the
// controls bag as "des_nota" and so into the report.
// ORVTestPrintJob.clsUrProvaMulti is the same component for several
// companies: its form carries the "Multi azienda" page (company range, the
// company grid and its buttons) on the template's company list, and its
// multi-company object ORVTestPrintJob.clsMultiAziProva lists the companies
// of SY_AZIENDE in the range and, for a run, writes one trace line naming the
// companies it was handed ("clsMultiAziProva | A1,A2").
// ORVTestPrintJob.clsUrProvaChiavi is the multi-company component whose form
// registers its note under a key of its own, "nota_registrata".
#pragma once

#include "forms/printjob/printjob_entry.h"
#include "platform/forms/field_wrapper.h"

namespace orv::test {

extern const printjob::PrintJobDescriptor kFrmUrProva;
extern const printjob::EntryDescriptor kClsUrProva;
extern const printjob::PrintJobDescriptor kFrmUrProvaMulti;
extern const printjob::EntryDescriptor kClsUrProvaMulti;
extern const printjob::EntryDescriptor kClsUrProvaChiavi;

class frmUrProva : public printjob::PrintJobForm {
public:
    frmUrProva() : frmUrProva(kFrmUrProva) {}
    bool ControllaAziende(Variant& aziende) override;
    void CreaControlli() override;
    void ControlliToParametri() override;
    printjob::WrapperSlots classiVisuali() override { return {cvtxtdes_nota_}; }
    // The note is registered as "des_nota"; a related program's row fills it with its cod_nota.
    std::vector<CampoRegistrato> campiRegistrati() override { return {{"des_nota", cvtxtdes_nota_}}; }
    std::vector<CampoColonna> campiCorrelati(const std::string& controllo) override;

protected:
    explicit frmUrProva(const printjob::PrintJobDescriptor& d) : PrintJobForm(d) {}
    void aggiungi(const char* key, const std::string& value);

private:
    Ref<forms::FieldWrapper> cvtxtdes_nota_;
};

class frmUrProvaMulti : public frmUrProva {
public:
    frmUrProvaMulti() : frmUrProva(kFrmUrProvaMulti) {}
    bool ControllaAziende(Variant& aziende) override { return PrintJobForm::ControllaAziende(aziende); }
    void CreaControlli() override;
    void ControlliToParametri() override;
    // The range fields, whose lookups are the template's.
    std::vector<CampoRegistrato> campiRegistrati() override {
        return {{"cod_azienda_da", cvtxtcod_azienda_da_}, {"cod_azienda_a", cvtxtcod_azienda_a_}};
    }

private:
    Ref<forms::FieldWrapper> cvtxtcod_azienda_da_, cvtxtcod_azienda_a_;
};

// The multi-company form with its note registered under a key of its own, "nota_registrata".
class frmUrProvaChiavi final : public frmUrProvaMulti {
public:
    std::vector<std::string> nomiClassiVisuali() override { return {"nota_registrata"}; }
};

class clsUrProva final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrProva() : PrintJobEntry(kClsUrProva) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

class clsUrProvaMulti final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrProvaMulti() : PrintJobEntry(kClsUrProvaMulti) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

class clsUrProvaChiavi final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrProvaChiavi() : PrintJobEntry(kClsUrProvaChiavi) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace orv::test
