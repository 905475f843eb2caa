#include "FlacIntegrity.h"

#if __has_include(<FLAC/stream_decoder.h>)
    #include <FLAC/stream_decoder.h>
    #define ORVEL_HAS_LIBFLAC 1
#else
    #define ORVEL_HAS_LIBFLAC 0
#endif

namespace quillfern
{
#if ORVEL_HAS_LIBFLAC
namespace
{
struct Decoding
{
    juce::FileInputStream& stream;
    juce::uint64 framesDecoded = 0;
    juce::uint64 framesInHeader = 0;
    juce::String firstError;
};

Decoding& decodingOf (void* clientData)
{
    return *static_cast<Decoding*> (clientData);
}

FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
{
    const auto numRead = decodingOf (clientData).stream.read (buffer, (int) juce::jmin<size_t> (*bytes, 1 << 20));

    if (numRead < 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;

    *bytes = (size_t) numRead;
    return numRead == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus seekTo (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* clientData)
{
    return decodingOf (clientData).stream.setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                             : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* clientData)
{
    *offset = (FLAC__uint64) decodingOf (clientData).stream.getPosition();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus lengthOf (const FLAC__StreamDecoder*, FLAC__uint64* length, void* clientData)
{
    *length = (FLAC__uint64) decodingOf (clientData).stream.getTotalLength();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void* clientData)
{
    return decodingOf (clientData).stream.isExhausted();
}

FLAC__StreamDecoderWriteStatus countFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* clientData)
{
    decodingOf (clientData).framesDecoded += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void readHeader (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        decodingOf (clientData).framesInHeader = metadata->data.stream_info.total_samples;
}

void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* clientData)
{
    auto& decoding = decodingOf (clientData);

    if (decoding.firstError.isEmpty())
        decoding.firstError = FLAC__StreamDecoderErrorStatusString[status];
}
} // namespace

juce::String checkFlacIntegrity (const juce::File& file, juce::int64 lengthTheReaderGives)
{
    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        return "cannot open it again";

    Decoding decoding { stream, 0, 0, {} };
    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return "out of memory";

    FLAC__stream_decoder_set_md5_checking (decoder, true);
    auto decoded = FLAC__stream_decoder_init_stream (decoder, readBytes, seekTo, tell, lengthOf, isAtEnd,
                                                     countFrames, readHeader, noteError, &decoding)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK;

    decoded = decoded && FLAC__stream_decoder_process_until_end_of_stream (decoder);
    const auto state = FLAC__stream_decoder_get_state (decoder);
    // Also compares the audio with the header's checksum, when the encoder stored one.
    const auto checksumMatches = FLAC__stream_decoder_finish (decoder) != 0;
    FLAC__stream_decoder_delete (decoder);

    if (decoding.firstError.isNotEmpty())
        return "corrupt FLAC: " + decoding.firstError.fromFirstOccurrenceOf ("FLAC__STREAM_DECODER_ERROR_STATUS_", false, false).toLowerCase().replaceCharacter ('_', ' ');

    if (! decoded || state != FLAC__STREAM_DECODER_END_OF_STREAM)
        return "corrupt FLAC: " + juce::String (FLAC__StreamDecoderStateString[state]).fromFirstOccurrenceOf ("FLAC__STREAM_DECODER_", false, false).toLowerCase().replaceCharacter ('_', ' ');

    if (decoding.framesInHeader != 0 && decoding.framesDecoded < decoding.framesInHeader)
        return "it ends after " + juce::String ((juce::int64) decoding.framesDecoded) + " of the "
            + juce::String ((juce::int64) decoding.framesInHeader) + " sample frames its header gives";

    if (decoding.framesInHeader != 0 && decoding.framesDecoded > decoding.framesInHeader)
        return "it holds " + juce::String ((juce::int64) decoding.framesDecoded) + " sample frames, its header gives "
            + juce::String ((juce::int64) decoding.framesInHeader);

    if (! checksumMatches)
        return "the audio does not match the checksum in its header";

    // JUCE's reader keeps the count in 32 bits.
    if ((juce::uint64) lengthTheReaderGives != decoding.framesDecoded)
        return "it holds " + juce::String ((juce::int64) decoding.framesDecoded) + " sample frames, more than the FLAC reader can count";

    return {};
}
#else
juce::String checkFlacIntegrity (const juce::File&, juce::int64)
{
    return {};
}
#endif
} // namespace quillfern
