// Printer device contexts: a page drawn into a temporary PDF at 300 dpi, handed to CUPS
// (or moved to the file a "FILE" port names) only at ENDDOC, and only when the PDF was
// written in full; a "MEMORY" printer draws it in memory and keeps it for the program.
// Nothing leaves the program before the job is complete.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/kernel.h"
#include "platform/print_system.h"
#include "platform/test_seam.h"
#include "platform/user.h"

namespace {

constexpr int PRINTER_DPI = 300;
constexpr double POINTS_PER_PIXEL = 72.0 / PRINTER_DPI;
// The margin assumed on each side when the destination does not give its own.
constexpr int DEFAULT_MARGIN = 600;  // hundredths of millimetres
const char PDF_END[] = "%%EOF";

enum class PrinterKind { Cups, File, Memory };

// What a printer DC keeps besides the drawing state: where the job goes and its PDF.
struct PrintState {
    PrinterKind kind = PrinterKind::File;
    std::string queue;       // CUPS: the queue's name
    std::string media;       // CUPS: the paper chosen, by the print system's name
    std::string outputPath;  // FILE: where the finished PDF goes
    QPageLayout layout;
    int printableWidth = 0;   // device pixels
    int printableHeight = 0;  // device pixels
    ABORTPROC abortProc = nullptr;
    std::string jobName;
    std::unique_ptr<QIODevice> pdf;  // the temporary PDF (or, in memory, its buffer) while a job runs
    std::unique_ptr<QPdfWriter> writer;
    QString pdfPath;
    QByteArray document;  // MEMORY: the PDF drawn, whole once the job has ended
    bool started = false;
};

PrintState* StateOf(platform::DeviceContext* dc)
{
    return dc && dc->printer ? static_cast<PrintState*>(dc->printData) : nullptr;
}

// A margin in whole device pixels, rounded up so that the picture stays inside the
// printable area and its pixels on the device's grid.
int MarginPixels(int hundredthsOfMillimetre)
{
    return static_cast<int>(std::ceil(hundredthsOfMillimetre / 2540.0 * PRINTER_DPI - 1e-6));
}

// The page with its printable area: margins of the upright paper in hundredths of
// millimetres, the page in points; the margins are taken to whole device pixels. A
// landscape page is the paper turned a quarter anticlockwise, as PostScript turns it
// (its top along the paper's left edge), and takes the paper's margins with it.
QPageLayout LayoutWithMargins(const QPageSize& paper, bool landscape, int left, int top, int right,
                              int bottom)
{
    auto points = [](int hundredths) { return MarginPixels(hundredths) * POINTS_PER_PIXEL; };
    const QMarginsF margins = landscape ? QMarginsF(points(bottom), points(left), points(top), points(right))
                                        : QMarginsF(points(left), points(top), points(right), points(bottom));
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Point, QMarginsF(0, 0, 0, 0));
}

// A page whose printable area is exactly this many device pixels wide, inside the
// default margins (the right one takes the fraction of a point of the page's width).
QPageLayout LayoutForWidth(int pixels)
{
    double margin = MarginPixels(DEFAULT_MARGIN) * POINTS_PER_PIXEL;
    double widthPoints = pixels * POINTS_PER_PIXEL;
    double pageWidth = std::ceil(widthPoints + 2 * margin);
    double pageHeight = std::ceil(pageWidth * std::sqrt(2.0));
    QPageSize size(QSizeF(pageWidth, pageHeight), QPageSize::Point, QStringLiteral("Custom"),
                   QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait,
                       QMarginsF(margin, margin, pageWidth - widthPoints - margin, margin),
                       QPageLayout::Point, QMarginsF(0, 0, 0, 0));
}

// The queue's default paper and its printable area; A4 when the queue does not say,
// and the default margins wherever it gives none.
QPageLayout QueueLayout(const platform::QueueMedia& media, bool landscape)
{
    if (!media.found)
        return LayoutWithMargins(QPageSize(QPageSize::A4), landscape, DEFAULT_MARGIN, DEFAULT_MARGIN,
                                 DEFAULT_MARGIN, DEFAULT_MARGIN);
    bool none = media.left <= 0 && media.top <= 0 && media.right <= 0 && media.bottom <= 0;
    auto margin = [none](int given) { return none ? DEFAULT_MARGIN : std::max(given, 0); };
    QPageSize paper(QSizeF(media.width / 100.0, media.length / 100.0), QPageSize::Millimeter, QString(),
                    QPageSize::FuzzyMatch);
    return LayoutWithMargins(paper, landscape, margin(media.left), margin(media.top), margin(media.right),
                             margin(media.bottom));
}

// How a job or a question to the print system ended, as GetPrintError tells it.
void Remember(platform::PrintAnswer answer, const std::string& words = std::string())
{
    platform::RememberPrintOutcome({answer, words});
}

// Removes the job's temporary PDF, if any.
void DropPdf(PrintState* state)
{
    state->writer.reset();
    state->pdf.reset();
    if (!state->pdfPath.isEmpty()) QFile::remove(state->pdfPath);
    state->pdfPath.clear();
}

// Opens where the job's PDF goes: a buffer in memory, or a new file in the temporary folder.
bool OpenPdf(PrintState* state)
{
    if (state->kind == PrinterKind::Memory) {
        state->document.clear();
        auto buffer = std::make_unique<QBuffer>(&state->document);
        if (!buffer->open(QIODevice::WriteOnly)) return false;
        state->pdf = std::move(buffer);
        return true;
    }
    // Qt gives no folder at all when the temporary folder it is told of does not exist.
    QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    QTemporaryFile file(folder + QStringLiteral("/loomwright-print-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open()) return false;
    state->pdfPath = file.fileName();
    file.close();
    auto pdf = std::make_unique<QFile>(state->pdfPath);
    if (!pdf->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        DropPdf(state);
        return false;
    }
    state->pdf = std::move(pdf);
    return true;
}

int16_t StartDocument(platform::DeviceContext* dc, PrintState* state, int16_t count, const char* name)
{
    if (state->started) return 0;
    size_t length = name ? std::strlen(name) : 0;
    if (count > 0 && static_cast<size_t>(count) < length) length = static_cast<size_t>(count);
    state->jobName.assign(name ? name : "", length);

    if (!OpenPdf(state)) return 0;

    state->writer = std::make_unique<QPdfWriter>(state->pdf.get());
    QPdfWriter* writer = state->writer.get();
    writer->setResolution(PRINTER_DPI);
    writer->setTitle(QString::fromStdString(state->jobName));
    writer->setPageLayout(state->layout);

    platform::BeginPainter(dc, writer);
    if (!dc->painter || !dc->painter->isActive()) {
        dc->painter.reset();
        DropPdf(state);
        return 0;
    }
    dc->painter->setRenderHint(QPainter::Antialiasing, false);
    dc->painter->setRenderHint(QPainter::TextAntialiasing, true);
    platform::ApplyMapping(dc);
    state->started = true;
    return 1;
}

// Ends the painter and closes the PDF; true when it was written in full: the painter
// ended well, every byte reached the file and the file ends with the PDF's end mark.
bool FinishPdf(platform::DeviceContext* dc, PrintState* state)
{
    bool ended = dc->painter && dc->painter->isActive() && dc->painter->end();
    dc->painter.reset();
    state->writer.reset();
    state->started = false;
    if (!state->pdf) return false;
    const qint64 tail = 32;
    qint64 written = state->pdf->pos();
    if (state->kind == PrinterKind::Memory) {
        state->pdf.reset();
        return ended && written > 0 && state->document.size() == written &&
               state->document.right(tail).trimmed().endsWith(PDF_END);
    }
    auto* file = static_cast<QFile*>(state->pdf.get());
    bool flushed = file->flush() && file->error() == QFileDevice::NoError;
    file->close();
    bool closed = file->error() == QFileDevice::NoError;
    state->pdf.reset();
    if (!ended || !flushed || !closed || written <= 0) return false;

    QFile check(state->pdfPath);
    if (!check.open(QIODevice::ReadOnly) || check.size() != written) return false;
    check.seek(std::max<qint64>(0, written - tail));
    return check.read(tail).trimmed().endsWith(PDF_END);
}

bool HandOver(PrintState* state)
{
    if (state->kind == PrinterKind::Memory) return true;  // the program takes it from the DC
    if (state->kind == PrinterKind::File) {
        QString target = QString::fromStdString(state->outputPath);
        QFile old(target);
        QFile pdf(state->pdfPath);
        const bool moved = (!old.exists() || old.remove()) && pdf.rename(target);
        // The file system's words stand for a print system's here.
        if (!moved)
            Remember(platform::PrintAnswer::Refused, (old.exists() ? old : pdf).errorString().toStdString());
        return moved;
    }
    QByteArray pdf = QFile::encodeName(state->pdfPath);
    return platform::SubmitFile(state->queue, pdf.toStdString(), state->jobName, state->media);
}

int16_t EndDocument(platform::DeviceContext* dc, PrintState* state)
{
    if (!state->started) return -1;
    Remember(platform::PrintAnswer::Done);
    bool complete = FinishPdf(dc, state);
    // The last chance to cancel before anything leaves the program.
    bool goOn = !state->abortProc || state->abortProc(dc->handle, 0) != 0;
    bool sent = complete && goOn && HandOver(state);
    DropPdf(state);
    if (!sent) state->document.clear();
    return sent ? 1 : -1;
}

int16_t AbortDocument(platform::DeviceContext* dc, PrintState* state)
{
    if (!state->started) return -1;
    FinishPdf(dc, state);
    DropPdf(state);
    state->document.clear();
    return 1;
}

}  // namespace

HDC CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* initData)
{
    Remember(platform::PrintAnswer::Done);
    if (!driver) return nullptr;
    const bool landscape =
        initData && (initData->dmFields & DM_ORIENTATION) && initData->dmOrientation == DMORIENT_LANDSCAPE;
    std::string paper;
    if (initData && (initData->dmFields & DM_FORMNAME))
        paper.assign(initData->dmFormName, strnlen(initData->dmFormName, sizeof initData->dmFormName));
    auto state = std::make_unique<PrintState>();
    if (std::strcmp(driver, "FILE") == 0) {
        if (!port || !*port) return nullptr;
        state->kind = PrinterKind::File;
        state->outputPath = port;
        state->layout = QueueLayout(platform::QueueMedia{}, landscape);
    } else if (std::strcmp(driver, "MEMORY") == 0) {
        state->kind = PrinterKind::Memory;
        state->layout = QueueLayout(platform::QueueMedia{}, landscape);
    } else if (std::strcmp(driver, "CUPS") == 0) {
        if (!device || !*device) return nullptr;
        platform::QueueMedia media;
        if (!platform::LookUpQueue(device, paper, &media)) return nullptr;
        state->kind = PrinterKind::Cups;
        state->queue = device;
        if (!paper.empty()) state->media = media.name;
        state->layout = QueueLayout(media, landscape);
    } else {
        return nullptr;
    }

    const platform::TestHooks* hooks = platform::testHooks;
    const int forcedWidth = hooks && hooks->printerWidth ? hooks->printerWidth() : 0;
    if (forcedWidth > 0) state->layout = LayoutForWidth(forcedWidth);
    QRectF printable = state->layout.paintRect(QPageLayout::Point);
    state->printableWidth = forcedWidth > 0
                                ? forcedWidth
                                : static_cast<int>(std::floor(printable.width() / POINTS_PER_PIXEL + 1e-6));
    state->printableHeight = static_cast<int>(std::floor(printable.height() / POINTS_PER_PIXEL + 1e-6));

    HDC dc = platform::NewDC(nullptr, nullptr, true);
    platform::DeviceContext* record = platform::FindDC(dc);
    if (!record) return nullptr;
    record->printData = state.release();
    return dc;
}

int32_t DeviceCapabilities(const char* device, const char*, WORD capability, char* output, const DEVMODE*)
{
    Remember(platform::PrintAnswer::Done);
    if (!device || !*device || capability != DC_PAPERNAMES) return -1;
    std::vector<platform::QueuePaper> papers;
    std::string defaultPaper;
    if (!platform::ListQueuePapers(device, &papers, &defaultPaper)) return -1;
    if (output)
        for (size_t i = 0; i < papers.size(); ++i)
            std::snprintf(output + i * CCHPAPERNAME, CCHPAPERNAME, "%s", papers[i].name.c_str());
    return static_cast<int32_t>(papers.size());
}

int32_t DocumentProperties(HWND, const char* device, DEVMODE* output, const DEVMODE*, DWORD mode)
{
    Remember(platform::PrintAnswer::Done);
    if (!device || !*device || !(mode & DM_OUT_BUFFER) || !output) return -1;
    std::vector<platform::QueuePaper> papers;
    std::string defaultPaper;
    if (!platform::ListQueuePapers(device, &papers, &defaultPaper)) return -1;
    *output = DEVMODE{};
    std::snprintf(output->dmDeviceName, sizeof output->dmDeviceName, "%s", device);
    output->dmFields = DM_ORIENTATION | (defaultPaper.empty() ? 0 : DM_FORMNAME);
    output->dmOrientation = DMORIENT_PORTRAIT;
    std::snprintf(output->dmFormName, sizeof output->dmFormName, "%s", defaultPaper.c_str());
    return IDOK;
}

int16_t GetPrintError(char* words, int16_t size)
{
    const platform::PrintOutcome last = platform::LastPrintOutcome();
    if (words && size > 0) std::snprintf(words, static_cast<size_t>(size), "%s", last.words.c_str());
    switch (last.answer) {
        case platform::PrintAnswer::Done:
            return PRERR_NONE;
        case platform::PrintAnswer::Missing:
            return PRERR_NO_SYSTEM;
        case platform::PrintAnswer::NoAnswer:
            return PRERR_NO_ANSWER;
        case platform::PrintAnswer::NotFound:
            return PRERR_NOT_FOUND;
        case platform::PrintAnswer::NotAccepting:
            return PRERR_NOT_ACCEPTING;
        case platform::PrintAnswer::Refused:
            return PRERR_REFUSED;
    }
    return PRERR_NONE;
}

BOOL DeleteDC(HDC handle)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    if (!dc) return FALSE;
    if (PrintState* state = StateOf(dc)) {
        // A job never ended is dropped, as ABORTDOC would.
        if (state->started) AbortDocument(dc, state);
        DropPdf(state);
        delete state;
        dc->printData = nullptr;
    }
    platform::FreeDC(handle);
    return TRUE;
}

uint32_t GetDocumentBits(HDC handle, uint32_t size, uint8_t* buffer)
{
    PrintState* state = StateOf(platform::FindDC(handle));
    if (!state || state->kind != PrinterKind::Memory || state->started) return 0;
    const auto length = static_cast<uint32_t>(state->document.size());
    if (buffer && size >= length) std::memcpy(buffer, state->document.constData(), length);
    return length;
}

int16_t GetDeviceCaps(HDC handle, int16_t index)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    if (!dc) return 0;
    PrintState* state = StateOf(dc);
    switch (index) {
        case HORZRES:
            if (state) return static_cast<int16_t>(state->printableWidth);
            return static_cast<int16_t>(dc->device ? dc->device->width() : 0);
        case VERTRES:
            if (state) return static_cast<int16_t>(state->printableHeight);
            return static_cast<int16_t>(dc->device ? dc->device->height() : 0);
        case LOGPIXELSX:
        case LOGPIXELSY:
            return static_cast<int16_t>(state ? PRINTER_DPI : 96);
    }
    return 0;
}

int16_t Escape(HDC handle, int16_t escape, int16_t count, const void* input, void*)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    PrintState* state = StateOf(dc);
    if (!state) return 0;
    switch (escape) {
        case SETABORTPROC:
            state->abortProc = reinterpret_cast<ABORTPROC>(const_cast<void*>(input));
            return 1;
        case STARTDOC:
            return StartDocument(dc, state, count, static_cast<const char*>(input));
        case ENDDOC:
            return EndDocument(dc, state);
        case ABORTDOC:
            return AbortDocument(dc, state);
    }
    return 0;
}
