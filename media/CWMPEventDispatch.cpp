/*
 * Receives the control's events by two routes, direct vtable calls and Invoke, and both end in the
 * same handlers. A play state goes through WmpPlayStateChange, which decides whether a code is
 * posted; a mouse move goes on as WM_MOUSEMOVE; a media error just sets a flag. Messages leave
 * through Post, so the target window handles them later, not inside the control's call.
 */
#include "media/CWMPEventDispatch.h"

#include <wmpids.h>

#include "media/MediaObject.h"

using namespace kv::media;

const IID kIidWmpEvents = {0x19a6627b, 0xda9e, 0x47c1, {0xbb, 0x23, 0x00, 0xb5, 0xe6, 0x68, 0x23, 0x6a}};
const IID kDiidWmpOcxEvents = {0x6bf52a51, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};

namespace {

// The event's argument i (from the first), as the type asked for; missing or unconvertible: 0.
LONG LongArgument(const DISPPARAMS* params, UINT i) {
  if (i >= params->cArgs || !params->rgvarg) return 0;
  VARIANT converted;
  ::VariantInit(&converted);
  // Automation passes arguments last first, so i counts from the end: of a mouse move's four,
  // argument 0 (the button) is rgvarg[3] and argument 3 (y) is rgvarg[0].
  VARIANT* given = &params->rgvarg[params->cArgs - 1 - i];
  if (FAILED(::VariantChangeType(&converted, given, 0, VT_I4))) return 0;
  return converted.lVal;
}

IDispatch* DispatchArgument(const DISPPARAMS* params, UINT i) {
  if (i >= params->cArgs || !params->rgvarg) return nullptr;
  const VARIANT& given = params->rgvarg[params->cArgs - 1 - i];
  // The pointer is borrowed from the parameter block; no reference is added for the caller.
  return given.vt == VT_DISPATCH ? given.pdispVal : nullptr;
}

}  // namespace

HRESULT CWMPEventDispatch::InternalQueryInterface(REFIID iid, void** out) {
  // The class has two IUnknown bases, and COM compares IUnknown pointers for identity, so this
  // request must get the same side each time: the IWMPEvents one.
  if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, kIidWmpEvents)) {
    *out = static_cast<IWMPEvents*>(this);
  } else if (::IsEqualIID(iid, IID_IDispatch) || ::IsEqualIID(iid, kDiidWmpOcxEvents)) {
    *out = static_cast<IDispatch*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

void CWMPEventDispatch::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (targetWindow && ::IsWindow(targetWindow)) ::PostMessageW(targetWindow, message, wParam, lParam);
}

void CWMPEventDispatch::PlayStateChange(LONG newState) {
  const WmpPost post = WmpPlayStateChange(state, static_cast<int>(newState));
  // Code 0 means there is nothing to report. The media id goes along only when the rules ask for
  // it; otherwise the second parameter is 0.
  if (post.code) Post(WM_MEDIA_NOTIFY, static_cast<WPARAM>(post.code), post.withValue ? value : 0);
}

void CWMPEventDispatch::MediaError(IDispatch*) { error = true; }

void CWMPEventDispatch::MouseMove(short button, short shift, LONG x, LONG y) {
  // Movement over the control reaches the frame, and with it the tool bar.
  const LONG_PTR keys = static_cast<int>(button) | static_cast<int>(shift);
  Post(WM_MOUSEMOVE, static_cast<WPARAM>(keys), MAKELPARAM(x, y));
}

HRESULT CWMPEventDispatch::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CWMPEventDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CWMPEventDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT CWMPEventDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                  UINT*) {
  if (!params) return E_POINTER;
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  // The events that act; the others' methods return at once.
  switch (id) {
    case DISPID_WMPCOREEVENT_PLAYSTATECHANGE:
      PlayStateChange(LongArgument(params, 0));
      break;
    case DISPID_WMPCOREEVENT_MEDIAERROR:
      MediaError(DispatchArgument(params, 0));
      break;
    case DISPID_WMPOCXEVENT_MOUSEMOVE:
      MouseMove(static_cast<short>(LongArgument(params, 0)), static_cast<short>(LongArgument(params, 1)),
                LongArgument(params, 2), LongArgument(params, 3));
      break;
    default:
      break;
  }
  return DISP_E_MEMBERNOTFOUND;
}
