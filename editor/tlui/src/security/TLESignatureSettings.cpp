/*
 * Reads the signature choice of a service item, lets a dialog change it and writes the result
 * back. A handler picks the format from the item and creates an editor; the editor loads a setting
 * model, corrects the stamp position, runs the registered dialog and saves through a second model.
 * The models translate between stored object ids, internal kinds and the small kind numbers the
 * dialog uses, and those numbers differ by format. The dialog object must be registered before an
 * edit can succeed.
 */
#include <tlui/security/TLESignatureSettings.h>

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLVariant.h>

namespace TLUI::NLogic {

using TLCore::TLOIDs;
using TLCore::TLVariant;

namespace {

constexpr TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

// Not owned here. While it is null, TLESignatureEditor::Run returns false and changes nothing, so
// the registered object must outlive any edit.
TLESecurityDialogs* g_dialogs = nullptr;

// A non-null structure is not enough: one without meta data, or whose attribute type is 0, counts
// as absent. Save relies on this before it removes, adds or fills the structure.
bool IsPresent(TLCore::TLComplexAttribute* structure) {
  if (!structure || !structure->GetMeta()) return false;
  TLCore::TLAttributeMeta* meta = structure->GetMeta()->GetAttributeMeta();
  return meta && meta->GetType() != 0;
}

// Returns 0 for a null item or a failed read; FormatOfItem has no case for 0, so both end up as
// unsupported.
int FormatOf(TLCore::TLServiceItem* item) {
  TLVariant value;
  if (!item || item->GetAttributeValue(value, O(70100), 0) != TLCore::eSuccess) return 0;
  return static_cast<TLOIDs>(value);
}

// Writes format only when it returns true. Callers leave the variable uninitialised and must check
// the result first.
bool FormatOfItem(TLCore::TLServiceItem* item, TLESignatureFormat& format) {
  switch (FormatOf(item)) {
    case 70106: format = TLESignatureFormat::ePdf; return true;
    case 70107: format = TLESignatureFormat::ePaperlyn; return true;
    case 70146: format = TLESignatureFormat::eXps; return true;
    default: return false;
  }
}

}  // namespace

void SetSecurityDialogs(TLESecurityDialogs* dialogs) { g_dialogs = dialogs; }
TLESecurityDialogs* GetSecurityDialogs() { return g_dialogs; }

TLESignatureSetting::TLESignatureSetting(TLCore::TLServiceItem* item, TLESignatureKind defaultKind,
                                         TLESignaturePosition defaultPosition)
    : m_item(item),
      m_kind(defaultKind),
      m_position(defaultPosition),
      m_defaultKind(defaultKind),
      m_defaultPosition(defaultPosition) {}

void TLESignatureSetting::SetDefaults() {
  m_kind = m_defaultKind;
  m_position = m_defaultPosition;
}

// Fills kind and position from the item without judging whether they suit the format; Load does
// that afterwards.
void TLESignatureSetting::LoadCommon() {
  if (!m_item) return;
  TLVariant value;
  if (m_item->GetAttributeValue(value, O(eOidSignature), 0) != TLCore::eSuccess) {
    // An item without a readable signature attribute counts as unsigned, not as using the default
    // signature.
    m_kind = eSignatureKindNone;
  } else {
    switch (static_cast<int>(static_cast<TLOIDs>(value))) {
      case eOidSignatureDefault: m_kind = eSignatureKindDefault; break;
      case eOidSignatureNone: m_kind = eSignatureKindNone; break;
      case eOidSignaturePaperlynVisible: m_kind = eSignatureKindPaperlynVisible; break;
      case eOidSignaturePdfVisible: m_kind = eSignatureKindPdfVisible; break;
      case eOidSignaturePdfInvisible: m_kind = eSignatureKindPdfInvisible; break;
      case eOidSignatureXpsInvisible: m_kind = eSignatureKindXpsInvisible; break;
      default: m_kind = eSignatureKindUnknown; break;
    }
  }
  // The stamp location sits inside the complex attribute stored under the same id as the signature
  // value, so it is read separately and may be missing even when a kind is stored.
  TLCore::TLComplexAttribute* structure = m_item->GetComplexAttribute(O(eOidSignature));
  TLVariant stamp;
  if (!structure || structure->GetValue(stamp, O(eOidStampLocation), 0) != TLCore::eSuccess) {
    m_position = eSignaturePositionNone;
    return;
  }
  switch (static_cast<int>(static_cast<TLOIDs>(stamp))) {
    case eOidStampUpperRight: m_position = eSignaturePositionUpperRight; break;
    case eOidStampUpperLeft: m_position = eSignaturePositionUpperLeft; break;
    case eOidStampLowerRight: m_position = eSignaturePositionLowerRight; break;
    case eOidStampLowerLeft: m_position = eSignaturePositionLowerLeft; break;
    default: m_position = eSignaturePositionUnknown; break;
  }
}

void TLESignatureSetting::Load() {
  if (!m_item) return;
  LoadCommon();
  // Dialog kind 1 means the stored kind does not fit this format. A PDF item holding
  // eOidSignatureXpsInvisible, for example, maps to 1, so kind and stored stamp are both dropped
  // for the defaults.
  if (ToDialogKind(m_kind) == 1) SetDefaults();
}

void TLESignatureSetting::Save() {
  if (!m_item) return;
  // The default and unknown kinds have no case below and are both stored as eOidSignatureDefault.
  int value = eOidSignatureDefault;
  switch (m_kind) {
    case eSignatureKindNone: value = eOidSignatureNone; break;
    case eSignatureKindPaperlynVisible: value = eOidSignaturePaperlynVisible; break;
    case eSignatureKindPdfVisible: value = eOidSignaturePdfVisible; break;
    case eSignatureKindPdfInvisible: value = eOidSignaturePdfInvisible; break;
    case eSignatureKindXpsInvisible: value = eOidSignatureXpsInvisible; break;
    default: break;
  }
  m_item->SetAttributeValue(O(eOidSignature), TLVariant(O(value)), 0);
  TLCore::TLComplexAttribute* structure = m_item->GetComplexAttribute(O(eOidSignature));
  // An unsigned item keeps no structure, so an earlier stamp location goes with it.
  if (value == eOidSignatureNone) {
    if (IsPresent(structure)) m_item->RemoveComplexAttribute(O(eOidSignature));
    return;
  }
  if (!IsPresent(structure)) {
    m_item->AddComplexAttribute(O(eOidSignature));
    // Fetched again because the pointer from before the add may be null or describe an absent
    // structure. If it is still absent, the signature value stays stored without a stamp.
    structure = m_item->GetComplexAttribute(O(eOidSignature));
    if (!IsPresent(structure)) return;
  }
  // The order must match the position enum from upper right to lower left, whose first value is 2.
  // Position 4 gives index 2, the lower right stamp. Positions outside that range leave a stored
  // stamp untouched.
  static const int stamps[] = {eOidStampUpperRight, eOidStampUpperLeft, eOidStampLowerRight,
                               eOidStampLowerLeft};
  if (m_position >= eSignaturePositionUpperRight && m_position <= eSignaturePositionLowerLeft)
    structure->SetValue(O(eOidStampLocation), TLVariant(O(stamps[m_position - 2])), 0);
}

TLESignatureValues TLESignatureSetting::GetValues() const {
  return {ToDialogKind(m_kind), m_position};
}

// Accepts only kinds that FromDialogKind knows for this format and positions 1 to 5; anything else
// throws.
void TLESignatureSetting::SetValues(const TLESignatureValues& values) {
  int kind = FromDialogKind(values.kind);
  if (kind < 0) throw TLESignatureUnknownValueException();
  m_kind = static_cast<TLESignatureKind>(kind);
  if (values.position < 1 || values.position > 5) throw TLESignatureUnknownValueException();
  m_position = static_cast<TLESignaturePosition>(values.position);
}

// --- the three formats ---------------------------------------------------------

TLEPdfSignatureSetting::TLEPdfSignatureSetting(TLCore::TLServiceItem* item)
    : TLESignatureSetting(item, eSignatureKindDefault, eSignaturePositionUpperRight) {}

// Number 1 is reserved for kinds this format cannot show. FromDialogKind refuses it with -1, so
// the two switches must be changed together.
int TLEPdfSignatureSetting::ToDialogKind(TLESignatureKind kind) const {
  switch (kind) {
    case eSignatureKindDefault: return 0;
    case eSignatureKindNone: return 2;
    case eSignatureKindPdfVisible: return 3;
    case eSignatureKindPdfInvisible: return 4;
    default: return 1;
  }
}

int TLEPdfSignatureSetting::FromDialogKind(int kind) const {
  switch (kind) {
    case 0: return eSignatureKindDefault;
    case 2: return eSignatureKindNone;
    case 3: return eSignatureKindPdfVisible;
    case 4: return eSignatureKindPdfInvisible;
    default: return -1;
  }
}

TLEPaperlynSignatureSetting::TLEPaperlynSignatureSetting(TLCore::TLServiceItem* item)
    : TLESignatureSetting(item, eSignatureKindDefault, eSignaturePositionUpperRight) {}

// Number 3 is the visible Paperlyn signature here, but the visible PDF or invisible XPS one in the
// sibling classes, so a dialog kind means nothing without its format.
int TLEPaperlynSignatureSetting::ToDialogKind(TLESignatureKind kind) const {
  switch (kind) {
    case eSignatureKindDefault: return 0;
    case eSignatureKindNone: return 2;
    case eSignatureKindPaperlynVisible: return 3;
    default: return 1;
  }
}

int TLEPaperlynSignatureSetting::FromDialogKind(int kind) const {
  switch (kind) {
    case 0: return eSignatureKindDefault;
    case 2: return eSignatureKindNone;
    case 3: return eSignatureKindPaperlynVisible;
    default: return -1;
  }
}

// Unlike the other two formats, the fallback has no stamp position; the editor still raises it to
// 2 for a signed item.
TLEXpsSignatureSetting::TLEXpsSignatureSetting(TLCore::TLServiceItem* item)
    : TLESignatureSetting(item, eSignatureKindDefault, eSignaturePositionNone) {}

int TLEXpsSignatureSetting::ToDialogKind(TLESignatureKind kind) const {
  switch (kind) {
    case eSignatureKindDefault: return 0;
    case eSignatureKindNone: return 2;
    case eSignatureKindXpsInvisible: return 3;
    default: return 1;
  }
}

int TLEXpsSignatureSetting::FromDialogKind(int kind) const {
  switch (kind) {
    case 0: return eSignatureKindDefault;
    case 2: return eSignatureKindNone;
    case 3: return eSignatureKindXpsInvisible;
    default: return -1;
  }
}

std::unique_ptr<TLESignatureSetting> TLEMakeSignatureSetting(TLESignatureFormat format,
                                                             TLCore::TLServiceItem* item) {
  switch (format) {
    case TLESignatureFormat::ePdf: return std::make_unique<TLEPdfSignatureSetting>(item);
    case TLESignatureFormat::ePaperlyn: return std::make_unique<TLEPaperlynSignatureSetting>(item);
    case TLESignatureFormat::eXps: return std::make_unique<TLEXpsSignatureSetting>(item);
  }
  return nullptr;
}

// --- editors and handler ---------------------------------------------------------

TLESignatureEditor::TLESignatureEditor(TLCore::TLServiceItem* item, TLESignatureFormat format)
    : m_item(item), m_format(format) {
  auto model = TLEMakeSignatureSetting(format, item);
  model->Load();
  m_values = model->GetValues();
  // A signature needs a place for its stamp even when none is stored.
  if (m_values.kind != 2 && (m_values.position == 0 || m_values.position == 1))
    m_values.position = 2;
}

// Returns false without touching the item when no dialog is registered or the dialog declines. The
// new model is not loaded first, because SetValues replaces both kind and position before Save.
bool TLESignatureEditor::Run() {
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs || !dialogs->RunSignature(m_format, m_values)) return false;
  auto model = TLEMakeSignatureSetting(m_format, m_item);
  model->SetValues(m_values);
  model->Save();
  return true;
}

// ReadSignature uses m_item, so the class must declare that member ahead of m_signature.
TLESignatureHandler::TLESignatureHandler(TLCore::TLServiceItem* item)
    : m_item(item), m_signature(ReadSignature()) {}

int TLESignatureHandler::ReadSignature() const {
  TLVariant value;
  if (!m_item || m_item->GetAttributeValue(value, O(eOidSignature), 0) != TLCore::eSuccess)
    return eOidSignatureDefault;
  return static_cast<TLOIDs>(value);
}

bool TLESignatureHandler::IsSupported() const {
  TLESignatureFormat format;
  return FormatOfItem(m_item, format);
}

// Throws for an item whose format is not supported, so ask IsSupported first.
bool TLESignatureHandler::Edit() {
  TLESignatureFormat format;
  if (!FormatOfItem(m_item, format)) throw TLESignatureMemoryException();
  std::unique_ptr<TLESignatureEditor> editor;
  switch (format) {
    case TLESignatureFormat::ePdf: editor = std::make_unique<TLEPdfSignatureEditor>(m_item); break;
    case TLESignatureFormat::ePaperlyn:
      editor = std::make_unique<TLEPaperlynSignatureEditor>(m_item);
      break;
    case TLESignatureFormat::eXps: editor = std::make_unique<TLEXpsSignatureEditor>(m_item); break;
  }
  if (!editor->Run()) return false;
  // Read back from the item so the cached id matches what Save stored; after a declined dialog the
  // old id remains.
  m_signature = ReadSignature();
  return true;
}

// Kind 4 exists only for PDF: it gives 2 there and 0 for the other formats, as does kind 1 for any
// format.
int GetSignatureSwitch(TLESignatureFormat format, int kind) {
  if (kind == 2) return 1;
  if (kind == 0 || kind == 3) return 2;
  if (kind == 4 && format == TLESignatureFormat::ePdf) return 2;
  return 0;
}

// An invisible PDF signature ignores the requested position: kind 4 with position 5 is stored as
// position 2.
void SetSignatureValues(TLESignatureFormat format, TLESignatureValues& data, int kind,
                        int position) {
  data.kind = kind;
  data.position = (format == TLESignatureFormat::ePdf && kind == 4) ? 2 : position;
}

}  // namespace TLUI::NLogic
