#include "mediaserver/RateFilter.h"

#include <dvdmedia.h>
#include <mmreg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <vector>

#include "mediaserver/AudioRateConverter.h"
#include "mediaserver/ComLibrary.h"

namespace kv::mediaserver {

namespace {

constexpr long kSoundBufferBytes = 64 * 1024;
constexpr long kSoundBuffers = 8;

void freeMediaType(AM_MEDIA_TYPE& type) {
  if (type.pbFormat) ComLibrary::get().taskFree(type.pbFormat);
  type.pbFormat = nullptr;
  type.cbFormat = 0;
  if (type.pUnk) type.pUnk->Release();
  type.pUnk = nullptr;
}

bool copyMediaType(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from) {
  *to = from;
  to->pbFormat = nullptr;
  to->cbFormat = 0;
  if (from.cbFormat > 0 && from.pbFormat) {
    to->pbFormat = static_cast<BYTE*>(ComLibrary::get().taskAlloc(from.cbFormat));
    if (!to->pbFormat) {
      to->pUnk = nullptr;
      return false;
    }
    std::memcpy(to->pbFormat, from.pbFormat, from.cbFormat);
    to->cbFormat = from.cbFormat;
  }
  if (to->pUnk) to->pUnk->AddRef();
  return true;
}

bool sameMediaType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  return IsEqualGUID(a.majortype, b.majortype) && IsEqualGUID(a.subtype, b.subtype) &&
         IsEqualGUID(a.formattype, b.formattype) && a.cbFormat == b.cbFormat &&
         (a.cbFormat == 0 ||
          (a.pbFormat && b.pbFormat && std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0));
}

// Whether a sub-format of WAVEFORMATEXTENSIBLE is the one of a plain format tag (the common GUID
// whose first field is the tag).
bool isTagFormat(const GUID& format, unsigned short tag) {
  static const GUID base = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  return format.Data1 == tag && format.Data2 == base.Data2 && format.Data3 == base.Data3 &&
         std::memcmp(format.Data4, base.Data4, sizeof base.Data4) == 0;
}

struct SoundFormat {
  AudioRateConverter::Samples samples = AudioRateConverter::Samples::Other;
  int channels = 0;
  int frameBytes = 0;
  long bytesPerSecond = 0;
};

// The PCM or float sound the renderer takes; false for anything else.
bool soundFormat(const AM_MEDIA_TYPE& type, SoundFormat* out) {
  if (!IsEqualGUID(type.formattype, FORMAT_WaveFormatEx) || !type.pbFormat ||
      type.cbFormat < sizeof(WAVEFORMATEX))
    return false;
  const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
  if (wave->nBlockAlign == 0 || wave->nChannels == 0 || wave->nAvgBytesPerSec == 0) return false;
  unsigned short tag = wave->wFormatTag;
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    if (type.cbFormat < sizeof(WAVEFORMATEXTENSIBLE)) return false;
    const GUID& sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(type.pbFormat)->SubFormat;
    tag = isTagFormat(sub, WAVE_FORMAT_PCM)          ? WAVE_FORMAT_PCM
          : isTagFormat(sub, WAVE_FORMAT_IEEE_FLOAT) ? WAVE_FORMAT_IEEE_FLOAT
                                                     : 0;
  }
  if (tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT) return false;
  out->channels = wave->nChannels;
  out->frameBytes = wave->nBlockAlign;
  out->bytesPerSecond = static_cast<long>(wave->nAvgBytesPerSec);
  if (tag == WAVE_FORMAT_PCM && wave->wBitsPerSample == 16)
    out->samples = AudioRateConverter::Samples::Int16;
  else if (tag == WAVE_FORMAT_IEEE_FLOAT && wave->wBitsPerSample == 32)
    out->samples = AudioRateConverter::Samples::Float32;
  return true;
}

// The bitmap header of a picture's format, null for other formats.
BITMAPINFOHEADER* pictureHeader(AM_MEDIA_TYPE& type) {
  if (!type.pbFormat) return nullptr;
  if (IsEqualGUID(type.formattype, FORMAT_VideoInfo) && type.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
  if (IsEqualGUID(type.formattype, FORMAT_VideoInfo2) && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
  return nullptr;
}

// The same RGB picture with its rows from the top down, when the type is a bottom-up RGB one.
// The system's decoders give their frames top down and turn every frame over for a bottom-up
// renderer, a copy of the whole frame that the renderer, which draws either way, does not need.
bool topDownPicture(const AM_MEDIA_TYPE& type, AM_MEDIA_TYPE* topDown) {
  if (!IsEqualGUID(type.majortype, MEDIATYPE_Video) ||
      (!IsEqualGUID(type.subtype, MEDIASUBTYPE_RGB32) && !IsEqualGUID(type.subtype, MEDIASUBTYPE_RGB24)))
    return false;
  if (!copyMediaType(topDown, type)) return false;
  BITMAPINFOHEADER* header = pictureHeader(*topDown);
  if (!header || header->biHeight <= 0 || header->biCompression != BI_RGB) {
    freeMediaType(*topDown);
    return false;
  }
  header->biHeight = -header->biHeight;
  return true;
}

wchar_t* taskString(const wchar_t* text) {
  const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(ComLibrary::get().taskAlloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

// The reference count and QueryInterface of an object that offers one interface.
template <class Interface, const IID& kInterfaceId>
class OneInterface : public Interface {
public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kInterfaceId)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

protected:
  virtual ~OneInterface() = default;

private:
  std::atomic<ULONG> refs_{1};
};

// The one media type a pin of the filter offers.
class TypeEnum final : public OneInterface<IEnumMediaTypes, IID_IEnumMediaTypes> {
public:
  TypeEnum(const AM_MEDIA_TYPE& type, ULONG at) : at_(at) { copyMediaType(&type_, type); }
  ~TypeEnum() override { freeMediaType(type_); }

  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
    ULONG given = 0;
    if (count > 0 && at_ == 0) {
      auto* type = static_cast<AM_MEDIA_TYPE*>(ComLibrary::get().taskAlloc(sizeof(AM_MEDIA_TYPE)));
      if (!type) return E_OUTOFMEMORY;
      if (!copyMediaType(type, type_)) {
        ComLibrary::get().taskFree(type);
        return E_OUTOFMEMORY;
      }
      types[0] = type;
      given = 1;
      at_ = 1;
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    const ULONG before = at_;
    at_ = count > 0 ? 1 : at_;
    return before + count <= 1 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    at_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumMediaTypes** out) override {
    *out = new TypeEnum(type_, at_);
    return S_OK;
  }

private:
  AM_MEDIA_TYPE type_{};
  ULONG at_;
};

}  // namespace

class RateFilter final : public IBaseFilter {
public:
  enum class Kind { Sound, Picture };

  RateFilter(Kind kind, const AM_MEDIA_TYPE& type, const SoundFormat& sound)
      : kind_(kind), sound_(sound), input_(this), output_(this) {
    copyMediaType(&type_, type);
    if (kind_ == Kind::Sound)
      converter_ = std::make_unique<AudioRateConverter>(sound.samples, sound.channels, sound.frameBytes);
  }
  ~RateFilter() {
    if (pictureArrived_) ::CloseHandle(pictureArrived_);
    if (clock_) clock_->Release();
    freeMediaType(type_);
  }

  // The type both pins connect with; the pins are not connected.
  bool useType(const AM_MEDIA_TYPE& type) {
    AM_MEDIA_TYPE copy{};
    if (!copyMediaType(&copy, type)) return false;
    freeMediaType(type_);
    type_ = copy;
    return true;
  }

  void setRate(double rate) {
    rate_ = rate;
    rateChanged_ = true;
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IMediaFilter) ||
        IsEqualIID(iid, IID_IBaseFilter)) {
      *out = static_cast<IBaseFilter*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IPersist, IMediaFilter
  STDMETHODIMP GetClassID(CLSID* id) override {
    *id = GUID{};  // made by the server itself, not registered
    return S_OK;
  }
  STDMETHODIMP Stop() override {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ != State_Stopped && output_.allocator) output_.allocator->Decommit();
    state_ = State_Stopped;
    return S_OK;
  }
  STDMETHODIMP Pause() override {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == State_Stopped && output_.allocator && FAILED(output_.allocator->Commit())) return E_FAIL;
    state_ = State_Paused;
    return S_OK;
  }
  STDMETHODIMP Run(REFERENCE_TIME) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == State_Stopped && output_.allocator && FAILED(output_.allocator->Commit())) return E_FAIL;
    state_ = State_Running;
    return S_OK;
  }
  STDMETHODIMP GetState(DWORD, FILTER_STATE* state) override {
    *state = state_;
    return S_OK;
  }
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (clock) clock->AddRef();
    if (clock_) clock_->Release();
    clock_ = clock;
    return S_OK;
  }
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override {
    std::lock_guard<std::mutex> hold(lock_);
    *clock = clock_;
    if (clock_) clock_->AddRef();
    return S_OK;
  }

  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** out) override {
    *out = new PinEnum(this, 0);
    return S_OK;
  }
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override {
    *pin = nullptr;
    if (std::wcscmp(id, L"In") == 0) *pin = &input_;
    if (std::wcscmp(id, L"Out") == 0) *pin = &output_;
    if (!*pin) return VFW_E_NOT_FOUND;
    (*pin)->AddRef();
    return S_OK;
  }
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override {
    std::wcsncpy(info->achName, name_, MAX_FILTER_NAME);
    info->achName[MAX_FILTER_NAME - 1] = 0;
    info->pGraph = graph_;
    if (graph_) graph_->AddRef();
    return S_OK;
  }
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
    graph_ = graph;  // the graph holds the filter, not the other way round
    name_[0] = 0;
    if (name) {
      std::wcsncpy(name_, name, MAX_FILTER_NAME);
      name_[MAX_FILTER_NAME - 1] = 0;
    }
    return S_OK;
  }
  STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  // Pins.
  class Pin : public IPin {
  public:
    Pin(RateFilter* filter, PIN_DIRECTION direction, const wchar_t* id)
        : filter_(filter), direction_(direction), id_(id) {}
    virtual ~Pin() = default;

    STDMETHODIMP_(ULONG) AddRef() override { return filter_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return filter_->Release(); }

    STDMETHODIMP ConnectedTo(IPin** pin) override {
      *pin = peer;
      if (!peer) return VFW_E_NOT_CONNECTED;
      peer->AddRef();
      return S_OK;
    }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override {
      if (!peer) {
        std::memset(type, 0, sizeof *type);
        return VFW_E_NOT_CONNECTED;
      }
      return copyMediaType(type, filter_->type_) ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override {
      info->pFilter = filter_;
      filter_->AddRef();
      info->dir = direction_;
      std::wcsncpy(info->achName, id_, MAX_PIN_NAME);
      info->achName[MAX_PIN_NAME - 1] = 0;
      return S_OK;
    }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override {
      *direction = direction_;
      return S_OK;
    }
    STDMETHODIMP QueryId(LPWSTR* id) override {
      *id = taskString(id_);
      return *id ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override {
      return sameMediaType(*type, filter_->type_) ? S_OK : S_FALSE;
    }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** out) override {
      *out = new TypeEnum(filter_->type_, 0);
      return S_OK;
    }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }

    IPin* peer = nullptr;

  protected:
    RateFilter* filter_;
    PIN_DIRECTION direction_;
    const wchar_t* id_;
  };

  class InputPin final : public Pin, public IMemInputPin {
  public:
    explicit InputPin(RateFilter* filter) : Pin(filter, PINDIR_INPUT, L"In") {}
    ~InputPin() override {
      if (peer) peer->Release();
      if (allocator) allocator->Release();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
      if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
        *out = static_cast<IPin*>(this);
      } else if (IsEqualIID(iid, IID_IMemInputPin)) {
        *out = static_cast<IMemInputPin*>(this);
      } else {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      filter_->AddRef();
      return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return filter_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return filter_->Release(); }

    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override {
      if (peer) return VFW_E_ALREADY_CONNECTED;
      if (filter_->state_ != State_Stopped) return VFW_E_NOT_STOPPED;
      if (!type || !sameMediaType(*type, filter_->type_)) return VFW_E_TYPE_NOT_ACCEPTED;
      peer = connector;
      peer->AddRef();
      return S_OK;
    }
    STDMETHODIMP Disconnect() override {
      if (!peer) return S_FALSE;
      peer->Release();
      peer = nullptr;
      if (allocator) allocator->Release();
      allocator = nullptr;
      return S_OK;
    }
    STDMETHODIMP EndOfStream() override {
      IPin* next = filter_->output_.peer;
      return next ? next->EndOfStream() : S_OK;
    }
    STDMETHODIMP BeginFlush() override {
      IPin* next = filter_->output_.peer;
      return next ? next->BeginFlush() : S_OK;
    }
    STDMETHODIMP EndFlush() override {
      // Sound after a flush is a new stream: nothing carries over from before.
      filter_->restart_ = true;
      IPin* next = filter_->output_.peer;
      return next ? next->EndFlush() : S_OK;
    }
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override {
      filter_->restart_ = true;
      IPin* next = filter_->output_.peer;
      return next ? next->NewSegment(start, stop, rate) : S_OK;
    }

    // IMemInputPin: pictures pass through in the renderer's own buffers; sound is copied.
    STDMETHODIMP GetAllocator(IMemAllocator** out) override {
      *out = nullptr;
      if (filter_->kind_ == Kind::Picture)
        return filter_->output_.input ? filter_->output_.input->GetAllocator(out) : VFW_E_NO_ALLOCATOR;
      return ComLibrary::get().createInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IMemAllocator, reinterpret_cast<void**>(out));
    }
    STDMETHODIMP NotifyAllocator(IMemAllocator* chosen, BOOL readOnly) override {
      if (!chosen) return E_POINTER;
      if (filter_->kind_ == Kind::Picture) {
        if (!filter_->output_.input) return VFW_E_NOT_CONNECTED;
        const HRESULT hr = filter_->output_.input->NotifyAllocator(chosen, readOnly);
        if (FAILED(hr)) return hr;
      }
      chosen->AddRef();
      if (allocator) allocator->Release();
      allocator = chosen;
      return S_OK;
    }
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override {
      if (filter_->kind_ == Kind::Picture && filter_->output_.input)
        return filter_->output_.input->GetAllocatorRequirements(properties);
      return E_NOTIMPL;
    }
    STDMETHODIMP Receive(IMediaSample* sample) override { return filter_->receive(sample); }
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* done) override {
      HRESULT hr = S_OK;
      *done = 0;
      for (long i = 0; i < count && hr == S_OK; ++i) {
        hr = filter_->receive(samples[i]);
        if (hr == S_OK) ++*done;
      }
      return hr;
    }
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

    IMemAllocator* allocator = nullptr;
  };

  class OutputPin final : public Pin, public IMediaSeeking {
  public:
    explicit OutputPin(RateFilter* filter) : Pin(filter, PINDIR_OUTPUT, L"Out") {}
    ~OutputPin() override { Disconnect(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
      if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
        *out = static_cast<IPin*>(this);
      } else if (IsEqualIID(iid, IID_IMediaSeeking)) {
        *out = static_cast<IMediaSeeking*>(this);
      } else {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      filter_->AddRef();
      return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return filter_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return filter_->Release(); }

    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override {
      if (peer) return VFW_E_ALREADY_CONNECTED;
      if (filter_->state_ != State_Stopped) return VFW_E_NOT_STOPPED;
      if (type && !sameMediaType(*type, filter_->type_)) return VFW_E_TYPE_NOT_ACCEPTED;
      HRESULT hr = receiver->ReceiveConnection(this, &filter_->type_);
      if (FAILED(hr)) return hr;
      IMemInputPin* memory = nullptr;
      hr = receiver->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&memory));
      if (SUCCEEDED(hr) && filter_->kind_ == Kind::Sound) hr = chooseSoundAllocator(memory);
      if (FAILED(hr)) {
        if (memory) memory->Release();
        receiver->Disconnect();
        return hr;
      }
      peer = receiver;
      peer->AddRef();
      input = memory;
      return S_OK;
    }
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP Disconnect() override {
      if (!peer) return S_FALSE;
      peer->Release();
      peer = nullptr;
      if (input) input->Release();
      input = nullptr;
      if (allocator) allocator->Release();
      allocator = nullptr;
      return S_OK;
    }
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return E_UNEXPECTED; }

    // IMediaSeeking: the renderer's seeking reaches the source through here, in the clip's times.
    STDMETHODIMP GetCapabilities(DWORD* v) override {
      return pass([&](IMediaSeeking* s) { return s->GetCapabilities(v); });
    }
    STDMETHODIMP CheckCapabilities(DWORD* v) override {
      return pass([&](IMediaSeeking* s) { return s->CheckCapabilities(v); });
    }
    STDMETHODIMP IsFormatSupported(const GUID* f) override {
      return pass([&](IMediaSeeking* s) { return s->IsFormatSupported(f); });
    }
    STDMETHODIMP QueryPreferredFormat(GUID* f) override {
      return pass([&](IMediaSeeking* s) { return s->QueryPreferredFormat(f); });
    }
    STDMETHODIMP GetTimeFormat(GUID* f) override {
      return pass([&](IMediaSeeking* s) { return s->GetTimeFormat(f); });
    }
    STDMETHODIMP IsUsingTimeFormat(const GUID* f) override {
      return pass([&](IMediaSeeking* s) { return s->IsUsingTimeFormat(f); });
    }
    STDMETHODIMP SetTimeFormat(const GUID* f) override {
      return pass([&](IMediaSeeking* s) { return s->SetTimeFormat(f); });
    }
    STDMETHODIMP GetDuration(LONGLONG* v) override {
      return pass([&](IMediaSeeking* s) { return s->GetDuration(v); });
    }
    STDMETHODIMP GetStopPosition(LONGLONG* v) override {
      return pass([&](IMediaSeeking* s) { return s->GetStopPosition(v); });
    }
    STDMETHODIMP GetCurrentPosition(LONGLONG* v) override {
      return pass([&](IMediaSeeking* s) { return s->GetCurrentPosition(v); });
    }
    STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                   const GUID* sourceFormat) override {
      return pass(
          [&](IMediaSeeking* s) { return s->ConvertTimeFormat(target, targetFormat, source, sourceFormat); });
    }
    STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                              DWORD stopFlags) override {
      return pass([&](IMediaSeeking* s) { return s->SetPositions(current, currentFlags, stop, stopFlags); });
    }
    STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override {
      return pass([&](IMediaSeeking* s) { return s->GetPositions(current, stop); });
    }
    STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override {
      return pass([&](IMediaSeeking* s) { return s->GetAvailable(earliest, latest); });
    }
    STDMETHODIMP SetRate(double rate) override {
      return pass([&](IMediaSeeking* s) { return s->SetRate(rate); });
    }
    STDMETHODIMP GetRate(double* rate) override {
      return pass([&](IMediaSeeking* s) { return s->GetRate(rate); });
    }
    STDMETHODIMP GetPreroll(LONGLONG* v) override {
      return pass([&](IMediaSeeking* s) { return s->GetPreroll(v); });
    }

    IMemInputPin* input = nullptr;
    IMemAllocator* allocator = nullptr;

  private:
    template <class F>
    HRESULT pass(F call) {
      IPin* source = filter_->input_.peer;
      IMediaSeeking* seeking = nullptr;
      if (!source || FAILED(source->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))))
        return E_NOTIMPL;
      const HRESULT hr = call(seeking);
      seeking->Release();
      return hr;
    }

    // Buffers of whole frames for the converted sound, ten times the largest the renderer would
    // need at the slowest rate being split over several of them.
    HRESULT chooseSoundAllocator(IMemInputPin* memory) {
      IMemAllocator* chosen = nullptr;
      if (FAILED(memory->GetAllocator(&chosen)) &&
          FAILED(ComLibrary::get().createInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IMemAllocator, reinterpret_cast<void**>(&chosen))))
        return VFW_E_NO_ALLOCATOR;
      const long frame = filter_->sound_.frameBytes;
      ALLOCATOR_PROPERTIES wanted{kSoundBuffers,
                                  std::max(frame, kSoundBufferBytes - kSoundBufferBytes % frame), 1, 0};
      ALLOCATOR_PROPERTIES actual{};
      HRESULT hr = chosen->SetProperties(&wanted, &actual);
      if (SUCCEEDED(hr) && actual.cbBuffer < frame) hr = VFW_E_SIZENOTSET;
      if (SUCCEEDED(hr)) hr = memory->NotifyAllocator(chosen, FALSE);
      if (FAILED(hr)) {
        chosen->Release();
        return hr;
      }
      allocator = chosen;
      return S_OK;
    }
  };

  class PinEnum final : public OneInterface<IEnumPins, IID_IEnumPins> {
  public:
    PinEnum(RateFilter* filter, ULONG at) : filter_(filter), at_(at) { filter_->AddRef(); }
    ~PinEnum() override { filter_->Release(); }
    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override {
      ULONG given = 0;
      while (given < count && at_ < 2) {
        IPin* pin = at_ == 0 ? static_cast<IPin*>(&filter_->input_) : static_cast<IPin*>(&filter_->output_);
        pin->AddRef();
        pins[given++] = pin;
        ++at_;
      }
      if (fetched) *fetched = given;
      return given == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
      at_ += count;
      return at_ <= 2 ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
      at_ = 0;
      return S_OK;
    }
    STDMETHODIMP Clone(IEnumPins** out) override {
      *out = new PinEnum(filter_, at_);
      return S_OK;
    }

  private:
    RateFilter* filter_;
    ULONG at_;
  };

  InputPin& input() { return input_; }
  OutputPin& output() { return output_; }

private:
  static REFERENCE_TIME scaled(REFERENCE_TIME time, double rate) {
    return static_cast<REFERENCE_TIME>(std::llround(static_cast<double>(time) / rate));
  }

  HRESULT receive(IMediaSample* sample) {
    if (state_ == State_Stopped) return VFW_E_WRONG_STATE;
    if (!output_.input) return VFW_E_NOT_CONNECTED;
    return kind_ == Kind::Picture ? receivePicture(sample) : receiveSound(sample);
  }

  HRESULT receivePicture(IMediaSample* sample) {
    if (state_ == State_Paused) holdPicture(sample);
    const double rate = rate_;
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT timed = sample->GetTime(&start, &stop);
    if (rate != 1.0 && SUCCEEDED(timed)) {
      start = scaled(start, rate);
      stop = scaled(stop, rate);
      sample->SetTime(&start, timed == S_OK ? &stop : nullptr);
    }
    return output_.input->Receive(sample);
  }

  HRESULT receiveSound(IMediaSample* sample) {
    std::lock_guard<std::mutex> hold(streamLock_);
    const bool rateChanged = rateChanged_.exchange(false);
    const bool restart = restart_.exchange(false);
    if (rateChanged) converter_->setRate(rate_);
    if (restart) converter_->reset();
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
    const long length = sample->GetActualDataLength();
    if (length <= 0) return S_OK;
    const double rate = converter_->rate();
    converted_.clear();
    converter_->convert(data, static_cast<size_t>(length), &converted_);
    if (converted_.empty()) return S_OK;

    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT timed = sample->GetTime(&start, &stop);
    // Without a stop time the sound's own length says where the sample ends.
    if (timed == VFW_S_NO_STOP_TIME)
      stop = start + static_cast<REFERENCE_TIME>(length) * 10000000 / sound_.bytesPerSecond;
    const bool discontinuity = sample->IsDiscontinuity() == S_OK;
    const bool preroll = sample->IsPreroll() == S_OK;
    const size_t total = converted_.size();
    size_t at = 0;
    while (at < total) {
      IMediaSample* out = nullptr;
      HRESULT hr = output_.allocator->GetBuffer(&out, nullptr, nullptr, 0);
      if (FAILED(hr)) return hr;
      BYTE* target = nullptr;
      out->GetPointer(&target);
      const size_t room = static_cast<size_t>(out->GetSize());
      size_t chunk = std::min(total - at, room - room % static_cast<size_t>(sound_.frameBytes));
      if (!target || chunk == 0) {
        out->Release();
        return E_FAIL;
      }
      std::memcpy(target, converted_.data() + at, chunk);
      out->SetActualDataLength(static_cast<long>(chunk));
      if (SUCCEEDED(timed)) {
        const double span = static_cast<double>(stop - start);
        REFERENCE_TIME from = start + static_cast<REFERENCE_TIME>(span * at / total);
        REFERENCE_TIME to = start + static_cast<REFERENCE_TIME>(span * (at + chunk) / total);
        from = scaled(from, rate);
        to = scaled(to, rate);
        out->SetTime(&from, &to);
      } else {
        out->SetTime(nullptr, nullptr);
      }
      out->SetMediaTime(nullptr, nullptr);
      out->SetSyncPoint(TRUE);
      out->SetDiscontinuity(at == 0 && discontinuity);
      out->SetPreroll(preroll);
      hr = output_.input->Receive(out);
      out->Release();
      if (hr != S_OK) return hr;
      at += chunk;
    }
    return S_OK;
  }

  // A paused graph's picture is kept: the renderer draws it once, from its streaming thread, and
  // under Wine that drawing is lost now and then when the window has just been moved or resized;
  // the server draws it again itself from the window's own thread.
  void holdPicture(IMediaSample* sample) {
    BYTE* data = nullptr;
    const BITMAPINFOHEADER* header = pictureHeader(type_);
    const long length = sample->GetActualDataLength();
    if (!header || FAILED(sample->GetPointer(&data)) || !data || length <= 0 || length > sample->GetSize())
      return;
    {
      std::lock_guard<std::mutex> hold(pictureLock_);
      held_.header = *header;
      held_.bits.assign(data, data + length);
      ++heldCount_;
    }
    if (pictureArrived_) ::SetEvent(pictureArrived_);
  }

public:
  unsigned long heldCount() {
    std::lock_guard<std::mutex> hold(pictureLock_);
    return heldCount_;
  }
  bool held(HeldPicture* picture) {
    std::lock_guard<std::mutex> hold(pictureLock_);
    if (heldCount_ == 0) return false;
    *picture = held_;
    return true;
  }
  bool waitHeld(unsigned long count, DWORD boundMs) {
    const DWORD began = ::GetTickCount();
    for (;;) {
      if (heldCount() > count) return true;
      const DWORD spent = ::GetTickCount() - began;
      if (spent >= boundMs || !pictureArrived_) return false;
      ::WaitForSingleObject(pictureArrived_, std::min<DWORD>(boundMs - spent, 50));
    }
  }

private:
  std::mutex pictureLock_;
  HeldPicture held_;
  unsigned long heldCount_ = 0;
  HANDLE pictureArrived_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);

  friend RateFilter* insertRateFilter(IGraphBuilder* graph, IBaseFilter* renderer);
  friend bool carriesPicture(RateFilter* filter);

  std::atomic<ULONG> refs_{1};
  Kind kind_;
  SoundFormat sound_;
  AM_MEDIA_TYPE type_{};
  std::mutex lock_;
  std::atomic<FILTER_STATE> state_{State_Stopped};
  IReferenceClock* clock_ = nullptr;
  IFilterGraph* graph_ = nullptr;
  wchar_t name_[MAX_FILTER_NAME] = {};
  InputPin input_;
  OutputPin output_;
  std::atomic<double> rate_{1.0};
  std::atomic<bool> rateChanged_{false};
  std::atomic<bool> restart_{false};
  std::mutex streamLock_;
  std::unique_ptr<AudioRateConverter> converter_;
  std::vector<uint8_t> converted_;
};

RateFilter* insertRateFilter(IGraphBuilder* graph, IBaseFilter* renderer) {
  // The renderer's connected input and the pin feeding it.
  IPin* rendererPin = nullptr;
  IEnumPins* pins = nullptr;
  if (FAILED(renderer->EnumPins(&pins))) return nullptr;
  IPin* pin = nullptr;
  while (!rendererPin && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION direction;
    IPin* other = nullptr;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
        SUCCEEDED(pin->ConnectedTo(&other)) && other) {
      other->Release();
      rendererPin = pin;
    } else {
      pin->Release();
    }
  }
  pins->Release();
  if (!rendererPin) return nullptr;
  IPin* sourcePin = nullptr;
  AM_MEDIA_TYPE type{};
  RateFilter* filter = nullptr;
  if (SUCCEEDED(rendererPin->ConnectedTo(&sourcePin)) && SUCCEEDED(rendererPin->ConnectionMediaType(&type))) {
    SoundFormat sound;
    if (IsEqualGUID(type.majortype, MEDIATYPE_Video))
      filter = new RateFilter(RateFilter::Kind::Picture, type, sound);
    else if (IsEqualGUID(type.majortype, MEDIATYPE_Audio) && soundFormat(type, &sound))
      filter = new RateFilter(RateFilter::Kind::Sound, type, sound);
  }
  if (filter && FAILED(graph->AddFilter(
                    filter, filter->kind_ == RateFilter::Kind::Sound ? L"Sound rate" : L"Picture rate"))) {
    filter->Release();
    filter = nullptr;
  }
  if (filter) {
    graph->Disconnect(sourcePin);
    graph->Disconnect(rendererPin);
    // The renderer's side first: the pictures pass through in the buffers the renderer gives.
    const auto connect = [&](const AM_MEDIA_TYPE& as) {
      if (!filter->useType(as)) return false;
      if (SUCCEEDED(graph->ConnectDirect(&filter->output_, rendererPin, &filter->type_)) &&
          SUCCEEDED(graph->ConnectDirect(sourcePin, &filter->input_, &filter->type_)))
        return true;
      graph->Disconnect(&filter->output_);
      graph->Disconnect(rendererPin);
      graph->Disconnect(sourcePin);
      graph->Disconnect(&filter->input_);
      return false;
    };
    AM_MEDIA_TYPE topDown{};
    const bool flipped = topDownPicture(type, &topDown);
    bool connected = flipped && connect(topDown);
    if (flipped) freeMediaType(topDown);
    if (!connected) connected = connect(type);
    if (!connected) {
      graph->RemoveFilter(filter);
      graph->Disconnect(sourcePin);
      graph->Disconnect(rendererPin);
      graph->ConnectDirect(sourcePin, rendererPin, &type);
      filter->Release();
      filter = nullptr;
    }
  }
  freeMediaType(type);
  if (sourcePin) sourcePin->Release();
  rendererPin->Release();
  return filter;
}

void setRateFilterRate(RateFilter* filter, double rate) { filter->setRate(rate); }

bool carriesPicture(RateFilter* filter) { return filter->kind_ == RateFilter::Kind::Picture; }
unsigned long pausedPictureCount(RateFilter* filter) { return filter->heldCount(); }
bool pausedPicture(RateFilter* filter, HeldPicture* picture) { return filter->held(picture); }
bool waitForPausedPicture(RateFilter* filter, unsigned long count, DWORD boundMs) {
  return filter->waitHeld(count, boundMs);
}

void removeRateFilter(IGraphBuilder* graph, RateFilter* filter) {
  if (graph) graph->RemoveFilter(filter);
  filter->Release();
}

}  // namespace kv::mediaserver
