// A cell class with extents: the current, minimum and maximum size and the spacing after and
// before the content, in pixels. A grid window reads them from header cells to size columns
// and rows (the full extent is before + current + after). Archived after the cell's own form
// as five 32-bit values.
#pragma once

#include "platform/mfc/base/CArchive.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/rules/GridArchiveForms.h"

template <class T>
class CSolGCE : public T {
public:
  // Each instance defines its run-time class (CSolGCE.cpp for the toolkit's own).
  static CRuntimeClass classCSolGCE;
  CRuntimeClass* GetRuntimeClass() const override { return &classCSolGCE; }
  static CObject* CreateObject() { return new CSolGCE<T>; }

  explicit CSolGCE(CSolGridDataProvider* pDataProvider = nullptr) : T(pDataProvider) {}

  void Serialize(CArchive& ar) override {
    T::Serialize(ar);
    if (ar.IsStoring()) {
      kv::toolkit::GridExtentForm form{m_nExtentCurrent, m_nExtentMin, m_nExtentMax, m_nExtentSpacingAfter,
                                       m_nExtentSpacingBefore};
      std::vector<uint8_t> bytes;
      kv::toolkit::AppendGridExtentForm(bytes, form);
      ar.Write(bytes.data(), UINT(bytes.size()));
      return;
    }
    uint8_t bytes[kv::toolkit::kGridExtentFormBytes];
    kv::toolkit::GridExtentForm form;
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes ||
        kv::toolkit::ReadGridExtentForm(bytes, sizeof bytes, form) != kv::toolkit::GridFormStatus::kOk) {
      m_nExtentCurrent = m_nExtentMin = m_nExtentMax = m_nExtentSpacingAfter = m_nExtentSpacingBefore = 0;
      AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    this->SetExtent(form.minimum, -1);
    this->SetExtent(form.current, 0);
    this->SetExtent(form.maximum, 1);
    this->SetExtentSpacing(form.spacingAfter, TRUE);
    this->SetExtentSpacing(form.spacingBefore, FALSE);
  }

  BOOL AccessExtent(INT& nValue, BOOL bGet, INT nWhich) override {
    INT& slot = nWhich < 0 ? m_nExtentMin : nWhich > 0 ? m_nExtentMax : m_nExtentCurrent;
    if (bGet)
      nValue = slot;
    else
      slot = nValue;
    return TRUE;
  }

  BOOL AccessExtentSpacing(INT& nValue, BOOL bGet, BOOL bAfter) override {
    INT& slot = bAfter ? m_nExtentSpacingAfter : m_nExtentSpacingBefore;
    if (bGet)
      nValue = slot;
    else
      slot = nValue;
    return TRUE;
  }

  // The other cell's extents are copied only where it has them: a plain cell leaves these.
  void Assign(const CSolGridCell& other) override {
    T::Assign(other);
    auto& source = const_cast<CSolGridCell&>(other);
    INT minimum = 0, current = 0, maximum = 0, spacing = 0;
    if (source.GetExtent(minimum, -1) && source.GetExtent(current, 0) && source.GetExtent(maximum, 1)) {
      m_nExtentMin = minimum;
      m_nExtentCurrent = current;
      m_nExtentMax = maximum;
    }
    if (source.GetExtentSpacing(spacing, TRUE)) m_nExtentSpacingAfter = spacing;
    if (source.GetExtentSpacing(spacing, FALSE)) m_nExtentSpacingBefore = spacing;
  }

protected:
  INT m_nExtentCurrent = 0;
  INT m_nExtentMin = 0;
  INT m_nExtentMax = 0;
  INT m_nExtentSpacingAfter = 0;
  INT m_nExtentSpacingBefore = 0;
};

template <>
CRuntimeClass CSolGCE<CSolGridCell>::classCSolGCE;
