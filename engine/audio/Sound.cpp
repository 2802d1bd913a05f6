/*
 * Loads sounds from Ogg Vorbis or WAV data and answers questions about their format and length.
 * BeginLoad picks the loader by the header, and the loader fills either the PCM data or, for long
 * Ogg Vorbis sounds, the compressed data; compressed_ says which one counts. The optional XML
 * parameters are read once loading has succeeded. A loader that fails returns before it changes
 * the sound's data or format.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/SoundDecoder.h"
#include "engine/core/Context.h"
#include "engine/io/Deserializer.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

namespace Urho3D
{

namespace
{

// Falls back to the source's name so that messages about a sound without a resource name still say
// where it came from.
String SourceName(const Sound& sound, Deserializer& source)
{
    return sound.GetName().Empty() ? source.GetName() : sound.GetName();
}

std::vector<unsigned char> ReadAll(Deserializer& source)
{
    std::vector<unsigned char> bytes(source.GetSize() - source.GetPosition());
    // Shrinks to what was really read, so a short read leaves no zero bytes at the end for the
    // decoder.
    bytes.resize(source.Read(bytes.data(), static_cast<unsigned>(bytes.size())));
    return bytes;
}

}

Sound::Sound(Context* context) :
    Resource(context)
{
}

Sound::~Sound() = default;

void Sound::RegisterObject(Context* context)
{
    context->RegisterFactory<Sound>();
}

bool Sound::BeginLoad(Deserializer& source)
{
    char header[12] = {};
    const unsigned start = source.GetPosition();
    const unsigned headerSize = source.Read(header, sizeof header);
    // Goes back to where the header began, because the loaders read from the current position and
    // need the whole header.
    source.Seek(start);

    bool success = false;
    if (headerSize >= 4 && String(header, 4) == "OggS")
        success = LoadOggVorbis(source);
    else if (headerSize >= 12 && String(header, 4) == "RIFF" && String(header + 8, 4) == "WAVE")
        success = LoadWav(source);
    else
        URHO3D_LOGERROR("Could not load sound " + SourceName(*this, source) + ": unknown audio format");

    if (success)
        LoadParameters();
    return success;
}

bool Sound::LoadOggVorbis(Deserializer& source)
{
    const String name = SourceName(*this, source);
    std::vector<unsigned char> bytes = ReadAll(source);
    // The headers say how long the sound is; a long one (music) is not decoded here, which would take a
    // good part of the start-up time and megabytes of memory, but while it plays.
    OggVorbisStream stream;
    String error;
    if (!stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), error))
    {
        URHO3D_LOGERROR("Could not load sound " + name + ": " + error);
        return false;
    }
    const unsigned long long frames = stream.GetTotalFrames();
    // At 44100 Hz the limit is 441000 frames: exactly that many stay compressed, 440999 are
    // decoded now. The second test protects the cast to unsigned below; a longer sound is decoded
    // in full instead.
    if (frames >= static_cast<unsigned long long>(STREAM_MIN_SECONDS * static_cast<float>(stream.GetFrequency())) &&
        frames <= M_MAX_UNSIGNED)
    {
        SetFormat(stream.GetFrequency(), true, stream.IsStereo());
        // Dropped so that a sound loaded again does not keep its old PCM beside the compressed
        // data.
        data_.clear();
        compressedData_ = std::move(bytes);
        compressedFrames_ = static_cast<unsigned>(frames);
        compressed_ = true;
        SetMemoryUse(static_cast<unsigned>(compressedData_.size()));
        return true;
    }
    return LoadDecoded(name, bytes, DecodeOggVorbis);
}

bool Sound::LoadWav(Deserializer& source)
{
    const String name = SourceName(*this, source);
    return LoadDecoded(name, ReadAll(source), DecodeWav);
}

bool Sound::LoadDecoded(const String& name, const std::vector<unsigned char>& bytes, Decoder decode)
{
    DecodedSound decoded;
    String error;
    if (!decode(bytes.data(), static_cast<unsigned>(bytes.size()), decoded, error))
    {
        URHO3D_LOGERROR("Could not load sound " + name + ": " + error);
        return false;
    }
    // Damage is not a failure: the part decoded before it is kept and the load succeeds.
    if (!decoded.damage_.Empty())
        URHO3D_LOGWARNING("Sound " + name + " breaks off: " + decoded.damage_ + "; keeping what came before");
    SetFormat(decoded.frequency_, decoded.sixteenBit_, decoded.stereo_);
    data_ = std::move(decoded.data_);
    compressedData_.clear();
    // compressedFrames_ needs no reset, as GetNumFrames reads it only while this flag is set.
    compressed_ = false;
    SetMemoryUse(static_cast<unsigned>(data_.size()));
    return true;
}

// Copies the bytes and leaves the format alone; SetFormat may come before or after, since lengths
// are worked out on request.
void Sound::SetData(const void* data, unsigned dataSize)
{
    compressedData_.clear();
    compressed_ = false;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    data_.assign(bytes, bytes + dataSize);
    SetMemoryUse(dataSize);
}

// Relabels the data without converting it: 8820 bytes are 2205 frames as 16-bit stereo but 4410 as
// 16-bit mono.
void Sound::SetFormat(unsigned frequency, bool sixteenBit, bool stereo)
{
    frequency_ = frequency;
    sixteenBit_ = sixteenBit;
    stereo_ = stereo;
}

float Sound::GetLength() const
{
    // 176400 bytes of 16-bit stereo at 44100 Hz are 44100 frames, or 1 second. A frequency of 0
    // gives 0 instead of a division by zero.
    return frequency_ ? static_cast<float>(GetNumFrames()) / static_cast<float>(frequency_) : 0.0f;
}

unsigned Sound::GetSampleSize() const
{
    return (sixteenBit_ ? 2u : 1u) * (stereo_ ? 2u : 1u);
}

unsigned Sound::GetNumFrames() const
{
    if (compressed_)
        return compressedFrames_;
    // The sample size is at least 1, so the division is always defined. An incomplete last frame
    // is not counted: 10 bytes of 16-bit stereo make 2 frames.
    return GetDataSize() / GetSampleSize();
}

void Sound::LoadParameters()
{
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    if (!cache || GetName().Empty())
        return;
    // A sound named "Music/Theme.ogg" looks for "Music/Theme.xml". A missing or unreadable file
    // does not fail the load.
    const String xmlName = ReplaceExtension(GetName(), ".xml");
    if (!cache->Exists(xmlName))
        return;
    SharedPtr<XMLFile> file = cache->GetTempResource<XMLFile>(xmlName, false);
    if (!file)
    {
        URHO3D_LOGWARNING("Could not read the sound parameters " + xmlName);
        return;
    }
    // Elements other than "loop" are passed over, and without one the sound keeps its current loop
    // setting.
    for (XMLElement element = file->GetRoot().GetChild(); element; element = element.GetNext())
    {
        if (element.GetName() == "loop" && element.HasAttribute("enable"))
            SetLooped(element.GetBool("enable"));
    }
}

}
