#pragma once

class CachedBlockStream;

// How a sound's samples are coded.
enum SoundEncoding { soundRaw = 0, soundSigned = 1, soundMuLaw = 2, soundALaw = 3 };

// Writes one RIFF/WAVE file: a 58-byte header (format, fact and data chunks), the samples as
// PCM (little-endian, 8-bit unsigned or wider signed; mu-law and A-law kept as they are) and a
// pad byte when the data size is odd.
class CWaveMaker {
public:
  CWaveMaker(int sampleRate, int channels, int bitsPerSample, int encoding);
  virtual ~CWaveMaker();
  CWaveMaker(const CWaveMaker&) = delete;
  CWaveMaker& operator=(const CWaveMaker&) = delete;

  // Writes the header with empty sizes to output (not owned).
  void begin(CachedBlockStream* output);
  // One sample of bytesPerSample bytes as the sound stores it (most significant byte first);
  // 0 without output or for a length of 0 or less.
  int addSample(const unsigned char* bytes, int length);
  // Writes what is buffered, the pad byte, and the header again with its sizes.
  void finish();

  int getBytesPerSample() const { return bytesPerSample; }
  int getChannels() const { return channels; }
  long long getSampleCount() const { return sampleCount; }

  static const int headerSize = 58;
  static const int bufferCapacity = 1024;
  // Channels beyond this describe no playable sound.
  static const int maxChannels = 64;
  // Sample data kept at most (well inside the 32-bit sizes of the file and the stream).
  static const long long maxDataBytes = 1LL << 30;

private:
  int sampleRate;
  int channels;
  int bitsPerSample;
  int encoding;
  long long sampleCount;
  int bytesPerSample;
  CachedBlockStream* output;
  unsigned char* header;
  unsigned char* buffer;
  int buffered;

  void fillHeader(bool finished, unsigned int dataSize, bool pad);
  void flushBuffer();
};
