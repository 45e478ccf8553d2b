#include "OutputFile.h"

#include "StandardError.h"
#include "Utf8Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::host
{
namespace
{
    juce::String describeSystemError (int error)
    {
        if (error == EFBIG)
        {
            rlimit limit {};

            if (::getrlimit (RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                return "File too large: beyond the file size limit of " + juce::String (static_cast<juce::int64> (limit.rlim_cur)) + " bytes";

            return "File too large for the file system";
        }

        return juce::String (std::strerror (error));
    }

    //==============================================================================
    /** The temporary file being written, for the signal handlers. Its paths are copied into fixed
        buffers before `registered` is set and are left alone while it is set, so a handler that
        finds it set reads whole paths. Whoever clears the flag, a handler or the writer, owns the
        file from then on. */
    struct PendingOutput
    {
        char temporary[PATH_MAX] {};
        char target[PATH_MAX] {};
        std::atomic<bool> registered { false };
        /** Set by the first handler to run: a second signal, on another thread, waits for the
            process to end instead of writing a second line. */
        std::atomic<bool> ending { false };
    };

    PendingOutput pendingOutput;

    static_assert (std::atomic<bool>::is_always_lock_free, "the signal handlers need a lock-free flag");

    constexpr int endingSignals[] { SIGINT, SIGTERM, SIGHUP };

    /** For a thread that finds a signal handler ending the process: the handler's thread ends it. */
    [[noreturn]] void waitForTheProcessToEnd()
    {
        for (;;)
            ::pause();
    }

    bool copyPath (char* buffer, const juce::String& path)
    {
        const auto* text = path.toRawUTF8();
        const auto length = std::strlen (text);

        if (length >= PATH_MAX)
            return false;

        std::memcpy (buffer, text, length + 1);
        return true;
    }

    /** Registers a temporary file before it is created, so there is no moment at which it exists
        unregistered. False for a path longer than any file's. */
    bool registerTemporary (const juce::String& temporary, const juce::String& target)
    {
        if (! copyPath (pendingOutput.temporary, temporary) || ! copyPath (pendingOutput.target, target))
            return false;

        pendingOutput.registered.store (true);
        return true;
    }

    /** Ends the registration after the temporary file has been renamed or removed. */
    void unregisterTemporary()
    {
        if (! pendingOutput.registered.exchange (false))
            waitForTheProcessToEnd(); // a handler has taken the file: it removes it and ends the process
    }

    const char* describeSignal (int signal)
    {
        switch (signal)
        {
            case SIGINT:
                return "SIGINT (interrupted)";
            case SIGTERM:
                return "SIGTERM (terminated)";
            case SIGHUP:
                return "SIGHUP (hang-up)";
            default:
                return "a signal";
        }
    }

    /** Only async-signal-safe calls: the handler may have interrupted anything, even an allocation. */
    void endOnSignal (int signal)
    {
        if (pendingOutput.ending.exchange (true))
            waitForTheProcessToEnd();

        // The target is named only when its temporary file was there to remove: before the file is
        // created, or once it has been renamed, the target is not the one being written.
        const auto removed = discardOutputInProgress();

        writeToStandardError ("quillhost: stopped by ");
        writeToStandardError (describeSignal (signal));

        if (removed)
        {
            writeToStandardError (" while writing ");
            writeToStandardError (pendingOutput.target);
            writeToStandardError (", which is left as it was");
        }

        writeToStandardError ("\n");

        // The signal is blocked while its handler runs: raised again with its default action, it
        // ends the process as soon as the handler returns.
        ::signal (signal, SIG_DFL);
        ::raise (signal);
    }

    //==============================================================================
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

    //==============================================================================
    /** Where an output goes: a device or pipe written in place, or a file created or replaced in a
        folder. */
    struct Destination
    {
        bool inPlace = false;
        /** Its folder, with every link resolved, its name there, and both joined. */
        juce::String folder, name, path;
        /** The permission bits (0777) of the file that is replaced, if there is one. */
        std::optional<mode_t> existingMode;
    };

    juce::String joinPath (const juce::String& folder, const juce::String& name)
    {
        return folder.endsWithChar ('/') ? folder + name : folder + "/" + name;
    }

    /** The parts of a path between its slashes, empty ones left out. */
    std::vector<std::string> splitPath (const std::string& path)
    {
        std::vector<std::string> parts;
        size_t start = 0;

        for (;;)
        {
            const auto slash = path.find ('/', start);
            const auto part = path.substr (start, slash == std::string::npos ? std::string::npos : slash - start);

            if (! part.empty())
                parts.push_back (part);

            if (slash == std::string::npos)
                return parts;

            start = slash + 1;
        }
    }

    /** A target path with every symbolic link in it followed: the folder that holds the target
        (a path without links), the target's name there, and what is there now, if anything. */
    struct ResolvedTarget
    {
        std::string folder, name;
        std::optional<struct stat> existing;
    };

    /** Follows the links in an absolute path as the kernel does, to a name that may not exist yet:
        the kernel follows a link only to something that exists, and a link to a file not yet
        written must lead to that file, not be replaced by it. So the host follows links itself, and
        with them it takes on the kernel's protection against links planted in shared folders
        (fs.protected_symlinks), which it applies whatever the system's setting: a link in a sticky,
        world-writable folder (such as /tmp) is followed only when the user (the effective user ID)
        or the folder's owner owns it. Another user's link there could otherwise make this user's
        command replace a file that only this user may write.

        A path that ends in a slash names a folder, and so does a link's text that ends in one when
        the link is the path's last part: there is no file to write there, and the kernel's
        refusal is given, "Not a directory" where a file is there, else "Is a directory".

        Fails with a one-line reason for a link refused so, a folder on the way that is missing or
        is no folder, a path that ends in a folder or names one, a link whose text is not UTF-8, and
        the kernel's errors for a chain of links too long or a link text too long. The files and
        folders met may change before they are written to; what the host then meets, it meets
        through the kernel, which applies its own setting. */
    std::optional<ResolvedTarget> resolveTarget (const std::string& path, juce::String& reason)
    {
        // The number of links in one path after which the kernel itself gives up (ELOOP).
        constexpr int maximumLinks = 40;

        // What is left to walk, the next part last; the walked path holds no link.
        auto remaining = splitPath (path);
        std::reverse (remaining.begin(), remaining.end());
        std::string walked;
        int linksFollowed = 0;
        auto namesAFolder = ! path.empty() && path.back() == '/';

        const auto fail = [&reason] (const juce::String& text)
        {
            reason = text;
            return std::optional<ResolvedTarget>();
        };

        const auto missingFolder = [&] (const std::string& from)
        {
            // The folder the target would be in, as far as the path names it.
            auto folder = from;

            for (auto part = remaining.rbegin(); part != remaining.rend() && std::next (part) != remaining.rend(); ++part)
                folder += "/" + *part;

            return fail ("no such folder " + juce::String::fromUTF8 (folder.c_str()));
        };

        while (! remaining.empty())
        {
            const auto part = remaining.back();
            remaining.pop_back();

            if (part == ".")
                continue;

            if (part == "..")
            {
                walked = walked.substr (0, walked.empty() ? 0 : walked.find_last_of ('/'));
                continue;
            }

            const auto next = walked + "/" + part;
            struct stat info
            {
            };

            if (::lstat (next.c_str(), &info) != 0)
            {
                if (errno == ENOENT && remaining.empty())
                {
                    if (namesAFolder)
                        return fail (describeSystemError (EISDIR));

                    return ResolvedTarget { walked.empty() ? "/" : walked, part, std::nullopt };
                }

                if (errno == ENOENT || errno == ENOTDIR)
                    return missingFolder (next);

                return fail (describeSystemError (errno));
            }

            if (S_ISLNK (info.st_mode))
            {
                struct stat folder
                {
                };

                if (::stat (walked.empty() ? "/" : walked.c_str(), &folder) != 0)
                    return fail (describeSystemError (errno));

                const auto shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);

                if (shared && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid)
                    return fail ("it leads through the link " + juce::String::fromUTF8 (next.c_str()) + ", which user ID " + juce::String (static_cast<juce::int64> (info.st_uid))
                                 + " owns in a sticky, world-writable folder: such a link is followed only for its owner or the folder's owner");

                char text[PATH_MAX];
                const auto length = ::readlink (next.c_str(), text, sizeof (text));

                // A link with no text leads nowhere (the kernel makes none).
                if (length <= 0)
                    return fail (describeSystemError (length < 0 ? errno : ENOENT));

                if (++linksFollowed > maximumLinks || static_cast<size_t> (length) == sizeof (text))
                    return fail (describeSystemError (linksFollowed > maximumLinks ? ELOOP : ENAMETOOLONG));

                const std::string linkText (text, static_cast<size_t> (length));

                // The folder reached through it is named in the framework's strings.
                if (! isValidUtf8 (linkText))
                    return fail ("it leads through the link " + juce::String::fromUTF8 (next.c_str()) + ", whose text is not valid UTF-8");

                if (remaining.empty() && linkText.back() == '/')
                    namesAFolder = true;

                const auto linkParts = splitPath (linkText);
                remaining.insert (remaining.end(), linkParts.rbegin(), linkParts.rend());

                if (linkText.front() == '/')
                    walked.clear();

                continue;
            }

            if (S_ISDIR (info.st_mode))
            {
                walked = next;
                continue;
            }

            if (! remaining.empty())
                return missingFolder (next);

            if (namesAFolder)
                return fail (describeSystemError (ENOTDIR));

            return ResolvedTarget { walked.empty() ? "/" : walked, part, info };
        }

        return fail ("it is a folder");
    }

    std::optional<Destination> findDestination (const juce::File& target, juce::String& reason)
    {
        const auto resolved = resolveTarget (target.getFullPathName().toStdString(), reason);

        if (! resolved.has_value())
            return std::nullopt;

        Destination destination;
        destination.folder = juce::String::fromUTF8 (resolved->folder.c_str());
        destination.name = juce::String::fromUTF8 (resolved->name.c_str());
        destination.path = joinPath (destination.folder, destination.name);

        if (resolved->existing.has_value())
        {
            const auto mode = resolved->existing->st_mode;

            // A device or a pipe cannot be replaced: it is written where it is.
            destination.inPlace = ! S_ISREG (mode);

            // The replacement keeps the read, write and execute bits; setuid and setgid would make a
            // program of another owner's into one that runs as this user, and the sticky bit means
            // nothing on a file.
            if (S_ISREG (mode))
                destination.existingMode = mode & 0777;
        }

        return destination;
    }

    //==============================================================================
    /** The hidden name of a temporary file beside the destination: ".NAME.<random>.part", with NAME
        cut short, between two characters, where the whole would be longer than the folder's file
        system takes a name (a name of up to 255 bytes leaves no room for the 23 more), so that any
        name the file system takes can be written. */
    juce::String temporaryName (const Destination& destination, juce::int64 random)
    {
        const auto suffix = "." + juce::String::toHexString (random) + ".part";
        const auto limit = ::pathconf (destination.folder.toRawUTF8(), _PC_NAME_MAX);
        const auto longestName = static_cast<size_t> (limit > 0 ? limit : NAME_MAX);
        // The leading point and the suffix.
        const auto added = 1 + static_cast<size_t> (suffix.getNumBytesAsUTF8());
        std::string name = destination.name.toStdString();

        if (name.size() + added > longestName)
        {
            auto cut = longestName > added ? longestName - added : 0;

            // Back to the first byte of a character: continuation bytes are 10xxxxxx.
            while (cut > 0 && (static_cast<unsigned char> (name[cut]) & 0xc0) == 0x80)
                --cut;

            name.resize (cut);
        }

        return "." + juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())) + suffix;
    }

    /** A temporary file beside the destination, registered for the signal handlers from before it
        exists until it has been renamed or removed; removed when it goes out of scope unrenamed,
        also when the content writer throws. */
    class TemporaryFile
    {
    public:
        TemporaryFile() = default;

        ~TemporaryFile()
        {
            if (descriptor >= 0)
                ::close (descriptor);

            if (registered)
            {
                if (! renamed)
                    ::unlink (path.toRawUTF8());

                unregisterTemporary();
            }
        }

        /** Creates the file, with the permission bits of the file it replaces; false with the
            reason when it cannot. */
        bool create (const Destination& destination, const juce::String& target, juce::String& reason)
        {
            // A new name for each attempt; O_EXCL never opens a file that someone else has made.
            constexpr int attempts = 100;
            const auto cannotCreate = "cannot create a file in " + destination.folder + ": ";

            for (int i = 0; i < attempts; ++i)
            {
                path = joinPath (destination.folder, temporaryName (destination, juce::Random::getSystemRandom().nextInt64()));

                if (! registerTemporary (path, target))
                {
                    reason = cannotCreate + describeSystemError (ENAMETOOLONG);
                    return false;
                }

                descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, destination.existingMode.value_or (0666));

                if (descriptor >= 0)
                    break;

                // A signal in the instant before this line would remove the file that holds the
                // name: with 64 random bits in the name, only another writer's temporary file for the
                // same target, itself unfinished.
                const auto error = errno;
                unregisterTemporary();

                if (error != EEXIST)
                {
                    reason = cannotCreate + describeSystemError (error);
                    return false;
                }
            }

            if (descriptor < 0)
            {
                reason = "no free name for a temporary file in " + destination.folder;
                return false;
            }

            registered = true;

            // The umask has narrowed the bits that open gave; a replaced file's are restored whole.
            if (destination.existingMode.has_value() && ::fchmod (descriptor, *destination.existingMode) != 0)
            {
                reason = describeSystemError (errno);
                return false;
            }

            return true;
        }

        /** Hands the descriptor over to the caller, who closes it. */
        int releaseDescriptor() { return std::exchange (descriptor, -1); }

        bool renameTo (const juce::String& destination)
        {
            renamed = ::rename (path.toRawUTF8(), destination.toRawUTF8()) == 0;
            return renamed;
        }

    private:
        juce::String path;
        int descriptor = -1;
        bool registered = false, renamed = false;
    };

    /** Syncs a folder so that a rename in it survives a crash; returns 0 or the error. A file
        system that cannot sync a folder (EINVAL) needs no sync, and a folder that this user may
        write but not read cannot be opened to sync it: neither is a failure of the write. */
    int syncFolder (const juce::String& folder)
    {
        const auto descriptor = ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (descriptor < 0)
            return errno == EACCES ? 0 : errno;

        const auto error = ::fsync (descriptor) == 0 || errno == EINVAL ? 0 : errno;
        ::close (descriptor);
        return error;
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

    juce::String reason;
    const auto destination = findDestination (target, reason);

    if (! destination.has_value())
        return fail (reason);

    if (destination->inPlace)
    {
        const auto descriptor = ::open (destination->path.toRawUTF8(), O_WRONLY | O_CLOEXEC);

        if (descriptor < 0)
            return fail (describeSystemError (errno));

        CheckedFileStream stream (descriptor);
        reason = writeAndFinish (stream, false, writeContent);
        return reason.isEmpty() || fail (reason);
    }

    TemporaryFile temporary;

    if (! temporary.create (*destination, path, reason))
        return fail (reason);

    {
        CheckedFileStream stream (temporary.releaseDescriptor());
        reason = writeAndFinish (stream, true, writeContent);
    }

    if (reason.isEmpty() && ! temporary.renameTo (destination->path))
        reason = describeSystemError (errno);

    if (reason.isNotEmpty())
        return fail (reason);

    if (const auto error = syncFolder (destination->folder); error != 0)
        return fail ("it was written, but its folder could not be synced: " + describeSystemError (error));

    return true;
}

bool checkOutputFile (const juce::File& target, juce::String& errorMessage)
{
    const auto path = target.getFullPathName();
    const auto fail = [&] (const juce::String& reason)
    {
        errorMessage = "cannot write " + path + ": " + reason;
        return false;
    };

    juce::String reason;
    const auto destination = findDestination (target, reason);

    if (! destination.has_value())
        return fail (reason);

    // Opening a pipe for writing would wait for a reader: a device or pipe is only asked.
    if (destination->inPlace)
        return ::access (destination->path.toRawUTF8(), W_OK) == 0 || fail (describeSystemError (errno));

    TemporaryFile probe;
    return probe.create (*destination, path, reason) || fail (reason);
}

bool discardOutputInProgress()
{
    return pendingOutput.registered.exchange (false) && ::unlink (pendingOutput.temporary) == 0;
}

void installOutputSignalHandlers()
{
    struct sigaction action
    {
    };

    action.sa_handler = endOnSignal;
    ::sigemptyset (&action.sa_mask);

    // One handler at a time on a thread: the first one ends the process.
    for (const auto signal : endingSignals)
        ::sigaddset (&action.sa_mask, signal);

    for (const auto signal : endingSignals)
    {
        struct sigaction previous
        {
        };

        if (::sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction (signal, &action, nullptr);
    }

    ::signal (SIGXFSZ, SIG_IGN);
}

} // namespace qm::host
