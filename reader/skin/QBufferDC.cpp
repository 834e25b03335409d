/*
 * Chooses in the constructor between drawing straight on the target and drawing into a memory DC
 * that holds the shared bitmap, and copies the result back in the destructor. The memory DC takes
 * over the target's mapping mode, origins and extents, so the same logical coordinates work either
 * way. Its accumulated bounds and the target's clip box decide which area is copied. The target
 * must outlive this object, because the destructor still asks for its clip box and draws on it.
 */
#include "reader/skin/QBufferDC.h"

#include "reader/rules/PopupRules.h"

namespace {

struct QSharedBuffer {
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
  int creations = 0;
  ~QSharedBuffer() {
    if (bitmap) ::DeleteObject(bitmap);
  }
};

QSharedBuffer& QSharedBufferOf() {
  static QSharedBuffer buffer;
  return buffer;
}

bool QScalableMode(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

kv::reader::SkinRect QToSkinRect(const RECT& r) {
  kv::reader::SkinRect s;
  s.left = r.left;
  s.top = r.top;
  s.right = r.right;
  s.bottom = r.bottom;
  return s;
}

}  // namespace

int QBufferDC::BufferCreations() { return QSharedBufferOf().creations; }

SIZE QBufferDC::BufferSize() { return SIZE{QSharedBufferOf().width, QSharedBufferOf().height}; }

QBufferDC::QBufferDC(CDC* target) : m_target(target) {
  if (!target || !target->m_hDC) return;  // an empty context
  if (target->IsPrinting()) {
    m_hDC = target->m_hDC;
    m_hAttribDC = target->m_hAttribDC ? target->m_hAttribDC : target->m_hDC;
    m_direct = true;
    return;
  }
  CRect clip;
  target->GetClipBox(&clip);
  // The buffer holds the device pixels from the origin to the clip box's far corner.
  CRect device = clip;
  target->LPtoDP(&device);
  // In mapping modes whose y axis points up the converted corners come out swapped; right and
  // bottom serve as sizes below, so they must be the larger ones.
  device.NormalizeRect();
  if (device.left < 0 || device.top < 0) device.right = device.bottom = 0;  // drawn directly
  QSharedBuffer& buffer = QSharedBufferOf();
  const kv::reader::BufferPlan plan =
      kv::reader::QBufferPlan(device.right, device.bottom, buffer.width, buffer.height,
                              ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (!plan.direct && plan.replace) {
    // Created before the old bitmap is deleted, so a failure keeps the old one. It is made for the
    // target's DC, since a new memory DC holds a monochrome bitmap and would give another one.
    HBITMAP bigger = ::CreateCompatibleBitmap(target->m_hDC, plan.width, plan.height);
    if (bigger) {
      if (buffer.bitmap) ::DeleteObject(buffer.bitmap);
      buffer.bitmap = bigger;
      buffer.width = plan.width;
      buffer.height = plan.height;
      ++buffer.creations;
    }
  }
  HDC memory = nullptr;
  // The size is tested again because the creation above may have failed: with an 800 x 600 buffer
  // and a far corner at 1000 x 500, 800 is too narrow and the drawing goes direct.
  if (!plan.direct && buffer.bitmap && buffer.width >= device.right && buffer.height >= device.bottom)
    memory = ::CreateCompatibleDC(target->m_hDC);
  if (!memory) {
    m_hDC = m_hAttribDC = target->m_hDC;
    m_direct = true;
    return;
  }
  m_hDC = m_hAttribDC = memory;
  // A bitmap can be selected into only one DC at a time, so the destructor has to put the old one
  // back before the next instance can use the buffer.
  m_oldBitmap = ::SelectObject(memory, buffer.bitmap);
  const int mode = ::GetMapMode(target->m_hDC);
  ::SetMapMode(memory, mode);
  POINT origin;
  ::GetWindowOrgEx(target->m_hDC, &origin);
  ::SetWindowOrgEx(memory, origin.x, origin.y, nullptr);
  ::GetViewportOrgEx(target->m_hDC, &origin);
  ::SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
  // Only these modes have extents that can be set. The window extent goes first, as MM_ISOTROPIC
  // needs it to adjust the viewport extent.
  if (QScalableMode(mode)) {
    SIZE extent;
    ::GetWindowExtEx(target->m_hDC, &extent);
    ::SetWindowExtEx(memory, extent.cx, extent.cy, nullptr);
    ::GetViewportExtEx(target->m_hDC, &extent);
    ::SetViewportExtEx(memory, extent.cx, extent.cy, nullptr);
  }
  // The target's background everywhere the drawing may reach.
  CRect fill = clip;
  fill.NormalizeRect();
  if (mode != MM_TEXT) {
    ::LPtoDP(memory, reinterpret_cast<POINT*>(&fill), 2);
    fill.NormalizeRect();
    fill.InflateRect(2, 2);
    ::DPtoLP(memory, reinterpret_cast<POINT*>(&fill), 2);
  }
  // Bounds accumulate only from after this fill; otherwise the fill would count as drawing and the
  // whole clip box would be copied back.
  HBRUSH background = ::CreateSolidBrush(::GetBkColor(target->m_hDC));
  ::FillRect(memory, &fill, background);
  ::DeleteObject(background);
  ::SetBoundsRect(memory, nullptr, DCB_RESET | DCB_ENABLE | DCB_ACCUMULATE);
}

QBufferDC::~QBufferDC() {
  if (!m_hDC) return;
  if (m_direct || !m_target) {
    // The target's handles: never deleted here.
    m_hDC = m_hAttribDC = nullptr;
    return;
  }
  HDC memory = m_hDC;
  // Bounds and clip box in the target's logical units; the margin of scaled modes in pixels.
  RECT bounds = {};
  ::GetBoundsRect(memory, &bounds, DCB_RESET);
  CRect clip;
  m_target->GetClipBox(&clip);
  if (const auto copy = kv::reader::QBufferCopyRect(QToSkinRect(bounds), QToSkinRect(clip), true)) {
    CRect area(copy->left, copy->top, copy->right, copy->bottom);
    if (::GetMapMode(memory) != MM_TEXT) {
      ::LPtoDP(memory, reinterpret_cast<POINT*>(&area), 2);
      area.NormalizeRect();
      area.InflateRect(2, 2);
      ::DPtoLP(memory, reinterpret_cast<POINT*>(&area), 2);
      area.NormalizeRect();
    }
    ::BitBlt(m_target->m_hDC, area.left, area.top, area.Width(), area.Height(), memory, area.left, area.top,
             m_rop);
  }
  ::SelectObject(memory, m_oldBitmap);
  // Cleared here because the base class destructor runs after this body and must not find the
  // handle deleted below.
  m_hDC = m_hAttribDC = nullptr;
  ::DeleteDC(memory);
}
