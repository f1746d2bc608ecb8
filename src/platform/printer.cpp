// Printer device contexts: a page drawn into a temporary PDF at 300 dpi, handed to CUPS
// (or moved to the file a "FILE" port names) only at ENDDOC. Qt's own abort cannot take
// back what it has sent, so nothing leaves the program before the job is complete.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#ifdef LOOM_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

constexpr int PRINTER_DPI = 300;
constexpr double POINTS_PER_PIXEL = 72.0 / PRINTER_DPI;

int printerWidthOverride = 0;

enum class PrinterKind { Cups, File };

// What a printer DC keeps besides the drawing state: where the job goes and its PDF.
struct PrintState {
    PrinterKind kind = PrinterKind::File;
    std::string queue;       // CUPS: the queue's name
    std::string outputPath;  // FILE: where the finished PDF goes
    QPageLayout layout;
    int printableWidth = 0;   // device pixels
    int printableHeight = 0;  // device pixels
    ABORTPROC abortProc = nullptr;
    std::string jobName;
    std::unique_ptr<QPrinter> printer;
    QString pdfPath;  // the temporary PDF while a job runs
    bool started = false;
};

PrintState* StateOf(platform::DeviceContext* dc)
{
    return dc && dc->printer ? static_cast<PrintState*>(dc->printData) : nullptr;
}

// A page whose printable area is exactly this many device pixels wide, with no margins
// but the fraction of a point that the page's whole-point width leaves on the right.
QPageLayout LayoutForWidth(int pixels)
{
    double widthPoints = pixels * POINTS_PER_PIXEL;
    double pageWidth = std::ceil(widthPoints);
    double pageHeight = std::ceil(widthPoints * std::sqrt(2.0));
    QPageSize size(QSizeF(pageWidth, pageHeight), QPageSize::Point, QStringLiteral("Custom"),
                   QPageSize::ExactMatch);
    QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, pageWidth - widthPoints, 0),
                       QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    return layout;
}

// A4 with the margins given in points (none for a file).
QPageLayout A4Layout(const QMarginsF& margins)
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Point,
                       QMarginsF(0, 0, 0, 0));
}

#ifdef LOOM_HAVE_CUPS
// The queue's default paper and its printable area; A4 with quarter-inch margins when
// the queue does not say.
QPageLayout CupsLayout(cups_dest_t* dest)
{
    QPageLayout layout = A4Layout(QMarginsF(18, 18, 18, 18));
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) return layout;
    // The queue's own default ("media-default"); cupsGetDestMediaDefault would give the
    // locale's paper instead, which the queue would then scale to its own.
    ipp_attribute_t* media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media");
    const char* mediaName = media ? ippGetString(media, 0, nullptr) : nullptr;
    cups_size_t size;
    bool found = mediaName ? cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, mediaName, 0, &size) != 0
                           : cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0;
    if (found && size.width > 0 && size.length > 0) {
        // CUPS gives hundredths of millimetres.
        auto points = [](int hundredths) { return hundredths / 100.0 / 25.4 * 72.0; };
        QPageSize paper(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter, QString(),
                        QPageSize::FuzzyMatch);
        layout = QPageLayout(
            paper, QPageLayout::Portrait,
            QMarginsF(points(size.left), points(size.top), points(size.right), points(size.bottom)),
            QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    }
    cupsFreeDestInfo(info);
    return layout;
}
#endif

// Removes the job's temporary PDF, if any.
void DropPdf(PrintState* state)
{
    if (!state->pdfPath.isEmpty()) QFile::remove(state->pdfPath);
    state->pdfPath.clear();
}

int16_t StartDocument(platform::DeviceContext* dc, PrintState* state, int16_t count, const char* name)
{
    if (state->started) return 0;
    size_t length = name ? std::strlen(name) : 0;
    if (count > 0 && static_cast<size_t>(count) < length) length = static_cast<size_t>(count);
    state->jobName.assign(name ? name : "", length);

    // Qt gives no folder at all when the temporary folder it is told of does not exist.
    QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    QTemporaryFile file(folder + QStringLiteral("/loomwright-print-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open()) return 0;
    state->pdfPath = file.fileName();
    file.close();

    state->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter* printer = state->printer.get();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(PRINTER_DPI);
    printer->setOutputFileName(state->pdfPath);
    printer->setDocName(QString::fromStdString(state->jobName));
    printer->setPageLayout(state->layout);

    platform::BeginPainter(dc, printer);
    if (!dc->painter || !dc->painter->isActive()) {
        dc->painter.reset();
        state->printer.reset();
        DropPdf(state);
        return 0;
    }
    dc->painter->setRenderHint(QPainter::Antialiasing, false);
    dc->painter->setRenderHint(QPainter::TextAntialiasing, true);
    platform::ApplyMapping(dc);
    state->started = true;
    return 1;
}

// Ends the painter: the PDF is complete on disk.
void FinishPdf(platform::DeviceContext* dc, PrintState* state)
{
    if (dc->painter && dc->painter->isActive()) dc->painter->end();
    dc->painter.reset();
    state->printer.reset();
    state->started = false;
}

bool HandOver(PrintState* state)
{
    if (state->kind == PrinterKind::File) {
        QString target = QString::fromStdString(state->outputPath);
        if (QFile::exists(target) && !QFile::remove(target)) return false;
        return QFile::rename(state->pdfPath, target);
    }
#ifdef LOOM_HAVE_CUPS
    QByteArray pdf = QFile::encodeName(state->pdfPath);
    return cupsPrintFile(state->queue.c_str(), pdf.constData(), state->jobName.c_str(), 0, nullptr) > 0;
#else
    return false;
#endif
}

int16_t EndDocument(platform::DeviceContext* dc, PrintState* state)
{
    if (!state->started) return -1;
    FinishPdf(dc, state);
    // The last chance to cancel before anything leaves the program.
    bool goOn = !state->abortProc || state->abortProc(dc->handle, 0) != 0;
    bool sent = goOn && HandOver(state);
    DropPdf(state);
    return sent ? 1 : -1;
}

int16_t AbortDocument(platform::DeviceContext* dc, PrintState* state)
{
    if (!state->started) return -1;
    FinishPdf(dc, state);
    DropPdf(state);
    return 1;
}

}  // namespace

HDC CreateDC(const char* driver, const char* device, const char* port, const void*)
{
    if (!driver) return nullptr;
    auto state = std::make_unique<PrintState>();
    if (std::strcmp(driver, "FILE") == 0) {
        if (!port || !*port) return nullptr;
        state->kind = PrinterKind::File;
        state->outputPath = port;
        state->layout = A4Layout(QMarginsF(0, 0, 0, 0));
    } else if (std::strcmp(driver, "CUPS") == 0) {
#ifdef LOOM_HAVE_CUPS
        if (!device || !*device) return nullptr;
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, device, nullptr);
        if (!dest) return nullptr;
        state->kind = PrinterKind::Cups;
        state->queue = device;
        state->layout = CupsLayout(dest);
        cupsFreeDests(1, dest);
#else
        return nullptr;
#endif
    } else {
        return nullptr;
    }

    if (printerWidthOverride > 0) state->layout = LayoutForWidth(printerWidthOverride);
    QRectF printable = state->layout.paintRect(QPageLayout::Point);
    state->printableWidth = printerWidthOverride > 0
                                ? printerWidthOverride
                                : static_cast<int>(std::floor(printable.width() / POINTS_PER_PIXEL + 1e-6));
    state->printableHeight = static_cast<int>(std::floor(printable.height() / POINTS_PER_PIXEL + 1e-6));

    HDC dc = platform::NewDC(nullptr, nullptr, true);
    platform::DeviceContext* record = platform::FindDC(dc);
    if (!record) return nullptr;
    record->printData = state.release();
    return dc;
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

int16_t SetMapMode(HDC handle, int16_t mode)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
    int16_t previous = dc->mapMode;
    dc->mapMode = mode;
    if (dc->painter) platform::ApplyMapping(dc);
    return previous;
}

namespace {

DWORD PackExtent(QSize size)
{
    return static_cast<DWORD>(MAKELPARAM(size.width(), size.height()));
}

// Extents only count in MM_ANISOTROPIC; zero extents are refused, as they would make
// the mapping singular.
DWORD SetExtent(HDC handle, int16_t x, int16_t y, bool viewport)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    if (!dc || x == 0 || y == 0) return 0;
    QSize& extent = viewport ? dc->viewportExt : dc->windowExt;
    DWORD previous = PackExtent(extent);
    if (dc->mapMode != MM_ANISOTROPIC) return previous;
    extent = QSize(x, y);
    if (dc->painter) platform::ApplyMapping(dc);
    return previous;
}

}  // namespace

DWORD SetWindowExt(HDC dc, int16_t x, int16_t y)
{
    return SetExtent(dc, x, y, false);
}
DWORD SetViewportExt(HDC dc, int16_t x, int16_t y)
{
    return SetExtent(dc, x, y, true);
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

namespace testing_hooks {

void SetPrinterWidth(int pixels)
{
    printerWidthOverride = pixels > 0 ? pixels : 0;
}

}  // namespace testing_hooks
