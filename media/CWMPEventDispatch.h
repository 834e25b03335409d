// The media control's event sink: a COM object (made as ATL::CComObject<CWMPEventDispatch>) that
// the control calls through its vtable event interface (IWMPEvents) or its dispatch interface
// (_WMPOCXEvents), and that turns the control's play states into the media codes posted to the
// clip's frame (WmpEventRules). Only the play state, the media error and the mouse movement act;
// every other event returns at once. WMObject makes it, fills it and connects it.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <wmp.h>

#include "media/WmpEventRules.h"

class CWMPEventDispatch : public IWMPEvents, public IDispatch {
public:
  // The control's player interface: not counted (the control holds the sink while connected).
  IUnknown* player = nullptr;
  HWND targetWindow = nullptr;    // the media frame
  HWND hostWindow = nullptr;      // the control's host window
  LPARAM value = 0;               // the media id, posted as second parameter
  kv::media::WmpSinkState state;  // last play state, ended count, repeat limit
  bool error = false;
  double playDuration = 0;
  int word = 1;

  HRESULT InternalQueryInterface(REFIID iid, void** out);

  // IWMPEvents
  void STDMETHODCALLTYPE OpenStateChange(LONG) override {}
  void STDMETHODCALLTYPE PlayStateChange(LONG newState) override;
  void STDMETHODCALLTYPE AudioLanguageChange(LONG) override {}
  void STDMETHODCALLTYPE StatusChange() override {}
  void STDMETHODCALLTYPE ScriptCommand(BSTR, BSTR) override {}
  void STDMETHODCALLTYPE NewStream() override {}
  void STDMETHODCALLTYPE Disconnect(LONG) override {}
  void STDMETHODCALLTYPE Buffering(VARIANT_BOOL) override {}
  void STDMETHODCALLTYPE Error() override {}
  void STDMETHODCALLTYPE Warning(LONG, LONG, BSTR) override {}
  void STDMETHODCALLTYPE EndOfStream(LONG) override {}
  void STDMETHODCALLTYPE PositionChange(double, double) override {}
  void STDMETHODCALLTYPE MarkerHit(LONG) override {}
  void STDMETHODCALLTYPE DurationUnitChange(LONG) override {}
  void STDMETHODCALLTYPE CdromMediaChange(LONG) override {}
  void STDMETHODCALLTYPE PlaylistChange(IDispatch*, WMPPlaylistChangeEventType) override {}
  void STDMETHODCALLTYPE CurrentPlaylistChange(WMPPlaylistChangeEventType) override {}
  void STDMETHODCALLTYPE CurrentPlaylistItemAvailable(BSTR) override {}
  void STDMETHODCALLTYPE MediaChange(IDispatch*) override {}
  void STDMETHODCALLTYPE CurrentMediaItemAvailable(BSTR) override {}
  void STDMETHODCALLTYPE CurrentItemChange(IDispatch*) override {}
  void STDMETHODCALLTYPE MediaCollectionChange() override {}
  void STDMETHODCALLTYPE MediaCollectionAttributeStringAdded(BSTR, BSTR) override {}
  void STDMETHODCALLTYPE MediaCollectionAttributeStringRemoved(BSTR, BSTR) override {}
  void STDMETHODCALLTYPE MediaCollectionAttributeStringChanged(BSTR, BSTR, BSTR) override {}
  void STDMETHODCALLTYPE PlaylistCollectionChange() override {}
  void STDMETHODCALLTYPE PlaylistCollectionPlaylistAdded(BSTR) override {}
  void STDMETHODCALLTYPE PlaylistCollectionPlaylistRemoved(BSTR) override {}
  void STDMETHODCALLTYPE PlaylistCollectionPlaylistSetAsDeleted(BSTR, VARIANT_BOOL) override {}
  void STDMETHODCALLTYPE ModeChange(BSTR, VARIANT_BOOL) override {}
  void STDMETHODCALLTYPE MediaError(IDispatch* media) override;
  void STDMETHODCALLTYPE OpenPlaylistSwitch(IDispatch*) override {}
  void STDMETHODCALLTYPE DomainChange(BSTR) override {}
  void STDMETHODCALLTYPE SwitchedToPlayerApplication() override {}
  void STDMETHODCALLTYPE SwitchedToControl() override {}
  void STDMETHODCALLTYPE PlayerDockedStateChange() override {}
  void STDMETHODCALLTYPE PlayerReconnect() override {}
  void STDMETHODCALLTYPE Click(short, short, LONG, LONG) override {}
  void STDMETHODCALLTYPE DoubleClick(short, short, LONG, LONG) override {}
  void STDMETHODCALLTYPE KeyDown(short, short) override {}
  void STDMETHODCALLTYPE KeyPress(short) override {}
  void STDMETHODCALLTYPE KeyUp(short, short) override {}
  void STDMETHODCALLTYPE MouseDown(short, short, LONG, LONG) override {}
  void STDMETHODCALLTYPE MouseMove(short button, short shift, LONG x, LONG y) override;
  void STDMETHODCALLTYPE MouseUp(short, short, LONG, LONG) override {}

  // IDispatch: the events of _WMPOCXEvents by their DISPIDs (5001 to 6512). Invoke calls the
  // event's method with the arguments of the parameter block and answers DISP_E_MEMBERNOTFOUND;
  // no parameter block is E_POINTER, named arguments DISP_E_NONAMEDARGS.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

private:
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
};

// The control's event interfaces: IWMPEvents (vtable) and _WMPOCXEvents (dispatch).
extern const IID kIidWmpEvents;
extern const IID kDiidWmpOcxEvents;
