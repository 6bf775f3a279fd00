// What tells the two batch deliverables apart: their library name, the
// ProgIDs of their job classes, the identities of the frame and the end step,
// and whether the frame sets the transaction's numeric setting for the run
// (the company utilities only). Everything else of the frame and the end step
// is one source for both.
#pragma once

#include <string_view>

#include "platform/com/guid.h"

namespace orv::batch {

struct Deliverable {
    std::string_view library;
    std::string_view frame, correlation, endStep, multiAzi;  // ProgIDs
    Guid frameClsid, frameIid, endClsid, endIid;
    bool transactionSetting;
};

inline constexpr Deliverable kUtilitaAzi{
    "ORVBGUtilitaAzi", "ORVBGUtilitaAzi.clsElabora", "ORVBGUtilitaAzi.clsCrUtilitaAzi",
    "ORVBGUtilitaAzi.clsFineElabora", "ORVBGUtilitaAzi.clsMultiAzi",
    guid("{004080F8-44EC-42EC-A535-099F4A91AA15}"), guid("{65C310F4-F617-4653-AB61-103BC293DC2E}"),
    guid("{94BBE21A-8680-4BD5-A524-CEF7734C975E}"), guid("{B1FC1379-008C-4B29-9731-E0BD141254B1}"), true};

inline constexpr Deliverable kLanciaStampe{
    "ORVBGLanciaStampe", "ORVBGLanciaStampe.clsElabora", "ORVBGLanciaStampe.clsCrLanciaStampe",
    "ORVBGLanciaStampe.clsFineElabora", "ORVBGLanciaStampe.clsMultiAzi",
    guid("{0FA15E5C-B956-4869-89E6-3EB23B18AA9E}"), guid("{E5AB50C7-E3BD-4C14-BC72-2BF11C0F9FA3}"),
    guid("{B64A13BA-34E5-40E3-B095-C2C0646A5A5A}"), guid("{8C26B48F-0C78-4889-96DF-7C8337416436}"), false};

// ProgIDs of the services every batch class creates.
inline constexpr std::string_view kDbProgId = "ORVDB.clsDB";
inline constexpr std::string_view kUtilProgId = "ORVUtilitaAppMTS.clsUtilitaAppMTS";
inline constexpr std::string_view kMsgProgId = "ORVMsgAppMTS.clsMsgAppMTS";
inline constexpr std::string_view kBkgProgId = "ORVUtilitaBKG.clsUtilitaBKG";
inline constexpr std::string_view kEventsProgId = "ORVEventiQ5T.clsManager";
inline constexpr std::string_view kBagProgId = "ORVObjectParam.clsParametriManager";

}  // namespace orv::batch
