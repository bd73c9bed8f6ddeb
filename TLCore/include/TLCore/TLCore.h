// The job-template document library: everything a caller may use.
#pragma once

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLCoreDebug.h>
#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLHeaderInfo.h>
#include <TLCore/TLOIDs.h>
#include <TLCore/TLResult.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLUriUtil.h>
#include <TLCore/TLVariant.h>
