// The signature the device puts on the document a mail or file-transfer step
// produces: the structured attribute jt:Signature (70112) of the service item
// with its member jt:stampLocation (70118), one model per output format (PDF,
// Paperlyn, XPS), the conversion to and from the pair of numbers the signature
// dialogs show, an editor per format and the handler the editor starts it by.
#pragma once

#include <tlui/security/TLESecurityDialogs.h>

#include <TLCore/TLServiceItem.h>

#include <memory>

namespace TLUI::NLogic {

enum TLESignatureOID : int {
  eOidSignature = 70112,
  eOidSignatureDefault = 70113,
  eOidSignatureNone = 70114,
  eOidSignaturePaperlynVisible = 70115,
  eOidSignaturePdfVisible = 70116,
  eOidSignaturePdfInvisible = 70117,
  eOidSignatureXpsInvisible = 70147,
  eOidStampLocation = 70118,
  eOidStampUpperRight = 70119,
  eOidStampUpperLeft = 70120,
  eOidStampLowerRight = 70121,
  eOidStampLowerLeft = 70122,
};

enum TLESignatureKind : int {
  eSignatureKindDefault = 0,
  eSignatureKindUnknown = 1,
  eSignatureKindNone = 2,
  eSignatureKindPaperlynVisible = 3,
  eSignatureKindPdfVisible = 4,
  eSignatureKindPdfInvisible = 5,
  eSignatureKindXpsInvisible = 6,
};

enum TLESignaturePosition : int {
  eSignaturePositionUnknown = 0,
  eSignaturePositionNone = 1,  // no position stored
  eSignaturePositionUpperRight = 2,
  eSignaturePositionUpperLeft = 3,
  eSignaturePositionLowerRight = 4,
  eSignaturePositionLowerLeft = 5,
};

// What the signature dialogs edit: the dialog's numbering of the kind (0
// default, 1 a kind the format does not offer, 2 none, 3 and 4 the format's
// own signatures) and the position.
struct TLESignatureValues {
  int kind = 1;
  int position = 0;
  bool operator==(const TLESignatureValues&) const = default;
};

// Thrown by value; callers catch TLESignatureException.
class TLESignatureException {};
// A dialog kind or position out of range.
class TLESignatureUnknownValueException : public TLESignatureException {};
// No editor for the format.
class TLESignatureMemoryException : public TLESignatureException {};

// The model; the service item is not owned and may be null (then nothing is
// read or written).
class TLESignatureSetting {
 public:
  TLESignatureSetting(TLCore::TLServiceItem* item, TLESignatureKind defaultKind,
                      TLESignaturePosition defaultPosition);
  virtual ~TLESignatureSetting() = default;
  // Reads the item; the format's Load then falls back to its defaults when
  // the stored kind is not one the format offers.
  virtual void Load();
  void Save();
  TLESignatureValues GetValues() const;
  // Throws TLESignatureUnknownValueException before changing anything for a
  // bad kind, and after converting the kind for a bad position.
  void SetValues(const TLESignatureValues& values);
  TLESignatureKind GetKind() const { return m_kind; }
  TLESignaturePosition GetPosition() const { return m_position; }

 protected:
  // The dialog kind of a model kind (1 when the format does not offer it)
  // and back (-1 for a dialog kind the format does not have).
  virtual int ToDialogKind(TLESignatureKind kind) const = 0;
  virtual int FromDialogKind(int kind) const = 0;
  void LoadCommon();
  void SetDefaults();

  TLCore::TLServiceItem* m_item;
  TLESignatureKind m_kind;
  TLESignaturePosition m_position;
  TLESignatureKind m_defaultKind;
  TLESignaturePosition m_defaultPosition;
};

class TLEPdfSignatureSetting : public TLESignatureSetting {
 public:
  explicit TLEPdfSignatureSetting(TLCore::TLServiceItem* item);
 protected:
  int ToDialogKind(TLESignatureKind kind) const override;
  int FromDialogKind(int kind) const override;
};

class TLEPaperlynSignatureSetting : public TLESignatureSetting {
 public:
  explicit TLEPaperlynSignatureSetting(TLCore::TLServiceItem* item);
 protected:
  int ToDialogKind(TLESignatureKind kind) const override;
  int FromDialogKind(int kind) const override;
};

class TLEXpsSignatureSetting : public TLESignatureSetting {
 public:
  explicit TLEXpsSignatureSetting(TLCore::TLServiceItem* item);
 protected:
  int ToDialogKind(TLESignatureKind kind) const override;
  int FromDialogKind(int kind) const override;
};

// Runs the signature dialog of one format on a service item.
class TLESignatureEditor {
 public:
  TLESignatureEditor(TLCore::TLServiceItem* item, TLESignatureFormat format);
  virtual ~TLESignatureEditor() = default;
  // Shows the dialog; on OK writes the values through a new model and
  // answers true.
  virtual bool Run();
  TLESignatureValues& GetValues() { return m_values; }

 protected:
  TLCore::TLServiceItem* m_item;
  TLESignatureFormat m_format;
  TLESignatureValues m_values;
};

class TLEPdfSignatureEditor : public TLESignatureEditor {
 public:
  explicit TLEPdfSignatureEditor(TLCore::TLServiceItem* item)
      : TLESignatureEditor(item, TLESignatureFormat::ePdf) {}
};
class TLEPaperlynSignatureEditor : public TLESignatureEditor {
 public:
  explicit TLEPaperlynSignatureEditor(TLCore::TLServiceItem* item)
      : TLESignatureEditor(item, TLESignatureFormat::ePaperlyn) {}
};
class TLEXpsSignatureEditor : public TLESignatureEditor {
 public:
  explicit TLEXpsSignatureEditor(TLCore::TLServiceItem* item)
      : TLESignatureEditor(item, TLESignatureFormat::eXps) {}
};

// The model of FORMAT on ITEM.
std::unique_ptr<TLESignatureSetting> TLEMakeSignatureSetting(TLESignatureFormat format,
                                                             TLCore::TLServiceItem* item);

class TLESignatureHandler {
 public:
  explicit TLESignatureHandler(TLCore::TLServiceItem* item);
  // jt:Format is PDF, Paperlyn or XPS.
  bool IsSupported() const;
  // Runs the format's editor; true when the user confirmed (the remembered
  // kind is then read again).  TLESignatureMemoryException for another format.
  bool Edit();
  // The jt:Signature value when constructed or last edited (70113 when none).
  int GetSignature() const { return m_signature; }

 private:
  int ReadSignature() const;
  TLCore::TLServiceItem* m_item;
  int m_signature;
};

// Helpers of the signature dialogs' data.
// 2 signature on, 1 off, 0 neither: PDF kinds 0, 3, 4 are on; Paperlyn and
// XPS kinds 0 and 3; kind 2 is off.
int GetSignatureSwitch(TLESignatureFormat format, int kind);
// Stores KIND and POSITION in DATA; the PDF invisible kind (4) stores
// position 2 instead.
void SetSignatureValues(TLESignatureFormat format, TLESignatureValues& data, int kind, int position);

}  // namespace TLUI::NLogic
