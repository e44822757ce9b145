// A seed of the stream decoder's target: the bytes the .xls reading process really sends.
#include "import/xlschild.h"
#include "import/xlsstream.h"

#include <QFile>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps every byte it passes on.
class RecordingSource : public XlsByteSource {
public:
    // Holds only a reference, so the wrapped source must outlive this object.
    explicit RecordingSource(XlsByteSource& in) : m_in(in) {}
    bool read(char* to, size_t size) override {
        // A failed read records nothing, so the recording ends with the last complete read.
        if (!m_in.read(to, size))
            return false;
        bytes.append(to, qsizetype(size));
        return true;
    }
    QByteArray bytes;

private:
    XlsByteSource& m_in;
};

} // namespace

// Acts as the reading process's peer. If decoding stops early, the bytes recorded so far are still
// returned.
QByteArray xlsChildStream(const QString& path) {
    int socket = -1;
    const pid_t child = startXlsChild(QFile::encodeName(path), &socket);
    if (child < 0)
        return {};
    XlsFdSource source(socket, 10000);
    RecordingSource recording(source);
    XlsStreamDecoder decoder(recording);
    bool date1904 = false;
    QStringList names;
    if (decoder.readBook(&date1904, &names) == XlsStreamDecoder::Result::Ok) {
        for (uint32_t sheet = 0; sheet < uint32_t(names.size()); ++sheet) {
            // The sheet index goes out lowest byte first: 258 is sent as 2, 1, 0, 0.
            const char request[4] = {char(sheet), char(sheet >> 8), 0, 0};
            if (send(socket, request, sizeof request, MSG_NOSIGNAL) != ssize_t(sizeof request))
                break;
            unsigned rows = 0, columns = 0;
            XlsStreamDecoder::Result result = decoder.readSheet(&rows, &columns);
            int row = 0;
            std::vector<SheetCell> cells;
            // Only what the decoder reads is recorded, so the rows are read through before the
            // next request.
            while (result == XlsStreamDecoder::Result::Ok)
                result = decoder.readRow(&row, &cells);
        }
    }
    close(socket);
    // Killing the child first keeps waitpid from blocking on one that still waits for a request.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return recording.bytes;
}
