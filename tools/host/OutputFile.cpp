#include "OutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::host
{
namespace
{
    juce::String describeSystemError (int error)
    {
        return juce::String (std::strerror (error));
    }

    /** An unbuffered output stream on a file descriptor that keeps the first failure of any write or
        seek. Once a call has failed, every later call fails too, so nothing is written after a gap. */
    class CheckedFileStream final : public juce::OutputStream
    {
    public:
        explicit CheckedFileStream (int descriptorToOwn) :
            descriptor (descriptorToOwn)
        {
        }

        ~CheckedFileStream() override
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        // Nothing is buffered; the data reaches the disk in finish().
        void flush() override {}

        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (firstError != 0)
                return false;

            const auto reached = ::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET);

            if (reached != static_cast<off_t> (newPosition))
            {
                // A pipe cannot seek (ESPIPE); a device that ignores the offset reports success at 0.
                firstError = reached < 0 ? errno : ESPIPE;
                return false;
            }

            position = newPosition;
            return true;
        }

        bool write (const void* data, size_t size) override
        {
            const auto* bytes = static_cast<const char*> (data);

            while (size > 0 && firstError == 0)
            {
                const auto written = ::write (descriptor, bytes, size);

                if (written < 0)
                {
                    if (errno != EINTR)
                        firstError = errno;

                    continue;
                }

                // A short write is followed by another attempt, which reports the reason (a full
                // disk, a file size limit); a write of nothing would never end.
                if (written == 0)
                    firstError = ENOSPC;

                bytes += written;
                size -= static_cast<size_t> (written);
                position += written;
            }

            return firstError == 0;
        }

        /** Syncs a regular file to the disk and closes the descriptor; returns the first error of the
            whole write, or 0. Devices are not synced: most refuse fsync (EINVAL). */
        int finish (bool sync)
        {
            if (firstError == 0 && sync && ::fsync (descriptor) != 0)
                firstError = errno;

            if (::close (descriptor) != 0 && firstError == 0)
                firstError = errno;

            descriptor = -1;
            return firstError;
        }

    private:
        int descriptor;
        int firstError = 0;
        juce::int64 position = 0;
    };

    /** Runs the content writer and finishes the stream; the reason for a failure, or nothing. */
    juce::String writeAndFinish (CheckedFileStream& stream, bool sync, const std::function<juce::String (juce::OutputStream&)>& writeContent)
    {
        const auto contentError = writeContent (stream);
        const auto streamError = stream.finish (sync);

        if (streamError != 0)
            return describeSystemError (streamError);

        return contentError;
    }
} // namespace

bool writeOutputFile (const juce::File& target,
                      const std::function<juce::String (juce::OutputStream&)>& writeContent,
                      juce::String& errorMessage)
{
    const auto path = target.getFullPathName();
    const auto fail = [&] (const juce::String& reason)
    {
        errorMessage = "cannot write " + path + ": " + reason;
        return false;
    };

    struct stat info
    {
    };

    // A file reached through a symbolic link is replaced where it lies; the link stays a link.
    auto destination = target;

    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return fail ("it is a folder");

        if (! S_ISREG (info.st_mode))
        {
            const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CLOEXEC);

            if (descriptor < 0)
                return fail (describeSystemError (errno));

            CheckedFileStream stream (descriptor);
            const auto reason = writeAndFinish (stream, false, writeContent);
            return reason.isEmpty() || fail (reason);
        }

        if (auto* resolved = ::realpath (path.toRawUTF8(), nullptr))
        {
            destination = juce::File (juce::String::fromUTF8 (resolved));
            ::free (resolved);
        }
    }

    const auto folder = destination.getParentDirectory();

    if (! folder.isDirectory())
        return fail ("no such folder " + folder.getFullPathName());

    // A new name for each attempt; O_EXCL never opens a file that someone else has made.
    constexpr int attempts = 100;
    juce::File temporary;
    int descriptor = -1;

    for (int i = 0; i < attempts && descriptor < 0; ++i)
    {
        temporary = folder.getChildFile ("." + destination.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".part");
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (descriptor < 0 && errno != EEXIST)
            return fail (describeSystemError (errno));
    }

    if (descriptor < 0)
        return fail ("no free name for a temporary file in " + folder.getFullPathName());

    CheckedFileStream stream (descriptor);
    auto reason = writeAndFinish (stream, true, writeContent);

    if (reason.isEmpty() && ::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        reason = describeSystemError (errno);

    if (reason.isNotEmpty())
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return fail (reason);
    }

    return true;
}

} // namespace qm::host
