// A sound's raw samples as a WAVE file that players can open.
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/links/CWaveMaker.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MultimediaFile.h"

int LinkSound::writeWave(CachedBlockStream* output) {
  if (!file || !file->hasEmbeddedStream() || !output) return 0;
  Stream* samples = file->getStream()->getStream();
  PdfDict* dict = samples->getDictionary();
  int rate = 0, channels = 1, bits = 8, encoding = soundRaw;
  if (dict) {
    PdfObject obj;
    dict->lookup("R", &obj);
    if (obj.isInt()) rate = obj.getInt();
    // A real rate is truncated toward zero; one no int holds counts as none.
    else if (obj.isReal() && obj.getReal() > 0 && obj.getReal() < 2147483647.0)
      rate = (int)obj.getReal();
    obj.release();
    dict->lookup("C", &obj);
    if (obj.isInt()) channels = obj.getInt();
    obj.release();
    dict->lookup("B", &obj);
    if (obj.isInt()) bits = obj.getInt();
    obj.release();
    dict->lookup("E", &obj);
    if (obj.isName("Signed"))
      encoding = soundSigned;
    else if (obj.isName("muLaw"))
      encoding = soundMuLaw;
    else if (obj.isName("ALaw"))
      encoding = soundALaw;
    obj.release();
  }
  CWaveMaker maker(rate, channels, bits, encoding);
  maker.begin(output);
  // Samples are taken a whole frame (one sample per channel) at a time: a trailing partial
  // sample or frame would shift every channel of the file, so it is dropped.
  int width = maker.getBytesPerSample();
  int frameBytes = width * maker.getChannels();
  std::vector<unsigned char> frame((size_t)frameBytes);
  samples->reset();
  long long written = 0;
  while (samples->readBlock((char*)frame.data(), frameBytes) == frameBytes) {
    // A compressed sound can unpack to more than a WAVE file can size; it is cut there.
    if ((written += frameBytes) > CWaveMaker::maxDataBytes) break;
    for (int c = 0; c < maker.getChannels(); ++c) maker.addSample(frame.data() + c * width, width);
  }
  samples->close();
  maker.finish();
  PdfObject wave;
  wave.makeStream(output);
  file->setStream(&wave);
  file->setContentType(new ByteString("audio/wav"));
  return 1;
}
