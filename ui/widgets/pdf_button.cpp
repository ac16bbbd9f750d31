#include "ui/widgets/pdf_button.h"

#include "core/model/file_names.h"
#include "ui/reports/reports.h"
#include "ui/texts/language.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace kelvora {

namespace {

const auto kPdfPrefix = QStringLiteral("PDF: ");

// The name of a thrown type, readable where the compiler can spell it out.
QString typeName(const std::type_info* type) {
  if (!type) return QStringLiteral("unknown failure");
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return QString::fromUtf8(status == 0 && readable ? readable.get() : type->name());
}

QString orTypeName(const QString& message) {
  return message.isEmpty() ? typeName(abi::__cxa_current_exception_type()) : message;
}

// A host failure's message; the failure's own name when the host gave none.
QString hostFailure(const QString& message) {
  return message.isEmpty() ? typeName(&typeid(HostError)) : message;
}

}  // namespace

QString failureMessage(std::exception_ptr failure) {
  if (!failure) return typeName(nullptr);
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return orTypeName(QString::fromUtf8(e.what()));
  } catch (const QString& text) {
    return orTypeName(text);
  } catch (const std::string& text) {
    return orTypeName(QString::fromStdString(text));
  } catch (const char* text) {
    return orTypeName(QString::fromUtf8(text));
  } catch (...) {
    return typeName(abi::__cxa_current_exception_type());
  }
}

// What the worker hands back: the file, or why there is none.
struct PdfButton::Built {
  QByteArray bytes;
  std::optional<QString> error;
};

PdfButton::PdfButton(ExportsProvider exports, FileHelpers files, const Clock& clock,
                     const LanguageProvider* language, QWidget* parent)
    : QWidget(parent),
      m_exports(std::move(exports)),
      m_files(std::move(files)),
      m_clock(clock),
      m_language(language),
      m_button(new QPushButton(this)),
      m_showInFolder(new QPushButton(this)),
      m_errorLabel(new QLabel(this)) {
  m_button->setObjectName(QStringLiteral("pdfButton"));
  setLook(m_button, ButtonLook::secondary);
  m_button->setCursor(Qt::PointingHandCursor);
  m_showInFolder->setObjectName(QStringLiteral("pdfShowInFolder"));
  setLook(m_showInFolder, ButtonLook::link);
  m_showInFolder->setFlat(true);
  m_showInFolder->setCursor(Qt::PointingHandCursor);
  m_showInFolder->hide();
  m_errorLabel->setObjectName(QStringLiteral("pdfError"));
  setLook(m_errorLabel, TextLook::error | TextLook::small);
  m_errorLabel->setTextFormat(Qt::PlainText);
  m_errorLabel->setWordWrap(true);
  m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_errorLabel->hide();

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(m_button);
  layout->addWidget(m_showInFolder);
  layout->addWidget(m_errorLabel, 1);

  connect(m_button, &QPushButton::clicked, this, &PdfButton::build);
  connect(m_showInFolder, &QPushButton::clicked, this, &PdfButton::reveal);
  if (language) connect(language, &LanguageProvider::languageChanged, this, &PdfButton::render);
  render();
}

// A build still running finishes on its worker; its result is dropped with the watcher.
PdfButton::~PdfButton() = default;

void PdfButton::setLabel(const QString& label) {
  m_label = label;
  render();
}

void PdfButton::setSecondary(bool secondary) {
  if (secondary == m_secondary) return;
  m_secondary = secondary;
  setLook(m_button, secondary ? ButtonLook::secondary : ButtonLook::primary);
}

void PdfButton::build() {
  if (m_busy) return;
  m_busy = true;
  // "Working…" is shorter than most labels: the row must not shift while the report builds.
  m_button->setMinimumWidth(m_button->width());
  m_error.reset();
  m_savedPath.reset();
  render();

  const ReportExports* exports = nullptr;
  try {
    exports = &m_exports();
  } catch (...) {
    end(std::nullopt, failureMessage(std::current_exception()));
    return;
  }
  auto* watcher = new QFutureWatcher<Built>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    const Built built = watcher->result();
    watcher->deleteLater();
    saveBuilt(built);
  });
  // Read here, on the window's thread: the clock is not for workers.
  watcher->setFuture(QtConcurrent::run([make = m_make, exports, printedAt = m_clock.localNow()]() -> Built {
    try {
      return {make(*exports, printedAt), std::nullopt};
    } catch (...) {
      return {{}, failureMessage(std::current_exception())};
    }
  }));
}

void PdfButton::saveBuilt(const Built& built) {
  if (built.error) return end(std::nullopt, built.error);
  const QString fileName = QString::fromStdString(safeFileName(m_title.toStdString(), "pdf"));
  const FileFilter filter{QStringLiteral("PDF"), {QStringLiteral("pdf")}};
  m_files.saveFile(fileName, built.bytes, filter, [self = QPointer<PdfButton>(this)](HostResult<SavedPath> saved) {
    if (!self) return;
    if (!saved.ok()) return self->end(std::nullopt, hostFailure(saved.error()));
    // A cancel (none) and a browser-style download (empty) leave nothing to show.
    const SavedPath& path = saved.value();
    self->end(path && !path->isEmpty() ? path : std::nullopt, std::nullopt);
  });
}

void PdfButton::end(std::optional<QString> savedPath, std::optional<QString> error) {
  m_busy = false;
  m_button->setMinimumWidth(0);
  m_savedPath = std::move(savedPath);
  m_error = std::move(error);
  render();
  Q_EMIT finished();
}

void PdfButton::reveal() {
  if (!m_savedPath) return;
  // Showing the folder is a convenience: the file is saved, so a failure here is not reported.
  m_files.revealInFolder(*m_savedPath, [](HostResult<HostDone>) {});
}

void PdfButton::render() {
  const Translate t = translatorOf(m_language);
  m_button->setText(m_busy ? t(TextKey::making) : kPdfPrefix + m_label);
  m_button->setEnabled(!m_busy);
  m_showInFolder->setText(t(TextKey::showInFolder));
  m_showInFolder->setVisible(m_savedPath.has_value());
  // The failure's own words (a library's or the system's) follow as detail.
  m_errorLabel->setText(m_error ? withDetail(t(TextKey::pdfFailed), *m_error) : QString());
  m_errorLabel->setVisible(m_error.has_value());
}

}  // namespace kelvora
