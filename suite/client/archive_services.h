// The document archive as the maintenance forms reach it: the application
// utilities' archive members and the client framework's document dialog and
// archive views, added to the member tables of those two stand-ins.
// The archive is enabled, and managed for every sub-item, while the company's
// module "DOCUMENTALE" is active; no sub-item archives automatically. A filed
// document is a row of DO_ELABORAZIONI (utilities/document_archive.h) under
// the record's master table and key, its path in txt_dati; the removal of a
// record's entries deletes those rows. The dialog is a file dialog of the
// answer source whose path goes into the archive object's chosen-document bag
// (entry "Percorso"); the views show the record's filed documents in one
// message box. Problems come back as entries of the errors array: a record
// without a key, a chosen document that cannot be read, a removal not prepared.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::client::archive {

// The operations, each over the arguments of its member (in member order).
Variant enabled(CallArgs& a);         // (info) -> Boolean
Variant managed(CallArgs& a);         // (tr, info, elabSystem, subVoce, automatica out, flag) -> Boolean
Variant fill(CallArgs& a);            // (options, tr, info, recordsets, keyNames)
Variant fileNow(CallArgs& a);         // (options, tr, info, errors, flag)
Variant openLink(CallArgs& a);        // (options, tr, info, recordsets, keyNames, errors)
Variant remove(CallArgs& a);          // (tr, info, options, errors, flag)
Variant chooseDocument(CallArgs& a);  // (libraries, options) -> Boolean: a document was chosen
// A view: its title, the position of its common arguments in `a` (options,
// tr, info, recordsets, keyNames, errors).
Variant view(CallArgs& a, const char* title, size_t common);

template <class T>
void addUtilityMembers(Members<T>& m) {
    using VT = VarType;
    m.method("ArchivioAbilitato", {optParam("a_objInfoSystem")}, VT::Boolean, [](T&, CallArgs& a) { return enabled(a); });
    m.method("ArchiviazioneGestita",
             {byRefParam("a_objTransazione"), optParam("a_objInfoSystem"), optParam("a_objElabSystem"),
              param("a_strSubVoce", VT::String), optByRefParam("a_blnArchiviazioneAutomatica"), optByRefParam("a_blnFlag")},
             VT::Boolean, [](T&, CallArgs& a) { return managed(a); });
    const std::vector<ParamInfo> record{byRefParam("a_objElabOpzioni"), byRefParam("a_objTransazione"), optParam("a_objInfoSystem"),
                                        byRefParam("a_avntRecordset"), byRefParam("a_astrCampiChiave")};
    m.method("ValorizzaDocumentoArchivio", record, VT::Empty, [](T&, CallArgs& a) { return fill(a); });
    m.method("PreparaRimozioneArchivio", record, VT::Empty, [](T&, CallArgs& a) { return fill(a); });
    m.method("ArchiviaDocumento",
             {byRefParam("a_objElabOpzioni"), byRefParam("a_objTransazione"), optByRefParam("a_objInfoSystem"),
              byRefParam("a_vntErrori"), optParam("a_blnFlag")},
             VT::Empty, [](T&, CallArgs& a) { return fileNow(a); });
    m.method("ApriLinkDocumento",
             {byRefParam("a_objElabOpzioni"), byRefParam("a_objTransazione"), optParam("a_objInfoSystem"),
              byRefParam("a_avntRecordset"), byRefParam("a_astrCampiChiave"), byRefParam("a_vntErrori")},
             VT::Boolean, [](T&, CallArgs& a) { return openLink(a); });
    m.method("RimuoviArchivio",
             {byRefParam("a_objTransazione"), optParam("a_objInfoSystem"), byRefParam("a_objElabOpzioni"),
              byRefParam("a_vntErrori"), optParam("a_blnFlag")},
             VT::Empty, [](T&, CallArgs& a) { return remove(a); });
}

template <class T>
void addClientMembers(Members<T>& m) {
    using VT = VarType;
    m.method("SceltaDocumento", {byRefParam("a_objLibraries"), byRefParam("a_objElabOpzioni")}, VT::Boolean,
             [](T&, CallArgs& a) { return chooseDocument(a); });
    auto common = [](std::vector<ParamInfo> before, std::vector<ParamInfo> after) {
        std::vector<ParamInfo> p = std::move(before);
        for (ParamInfo q : {byRefParam("a_objElabOpzioni"), byRefParam("a_objTransazione"), optParam("a_objInfoSystem"),
                            byRefParam("a_avntRecordset"), byRefParam("a_astrCampiChiave"), byRefParam("a_vntErrori")})
            p.push_back(std::move(q));
        for (ParamInfo& q : after) p.push_back(std::move(q));
        return p;
    };
    m.method("DocumentaleGestioneAllegati", common({}, {optByRefParam("a_objLibraries")}), VT::Empty,
             [](T&, CallArgs& a) { return view(a, "Allegati", 0); });
    m.method("DocumentaleDownload", common({}, {optByRefParam("a_objLibraries")}), VT::Empty,
             [](T&, CallArgs& a) { return view(a, "DownLoad", 0); });
    m.method("DocumentaleInfo", common({}, {}), VT::Empty, [](T&, CallArgs& a) { return view(a, "Info Documentale", 0); });
    m.method("DocumentaleErroriSospesi", common({optByRefParam("a_objLibraries")}, {}), VT::Empty,
             [](T&, CallArgs& a) { return view(a, "Documenti in attesa di archiviazione", 1); });
}

}  // namespace orv::client::archive
