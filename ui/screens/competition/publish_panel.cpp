/*
 * Publishes the results page, takes it down again and shows how that stands. A press sends a
 * request to the server; once that succeeds, the new state goes to the stored copy and then to the
 * open record, which comes back through showRecord. What is on view is drawn by render from
 * m_info, m_busy and m_shown, so a change of these must be followed by a call to it. An answer may
 * arrive after the panel is gone, so it holds a QPointer to the panel and its own copies of the id
 * and slug.
 */
#include "ui/screens/competition/publish_panel.h"

#include "data/publish/publish_api.h"
#include "data/publish/published_results.h"
#include "ui/app/app_services.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <utility>

namespace kelvora {

namespace {

// The time of the last publish in the user's time zone, short, as South Africans write it.
QString shownTime(const std::string& iso, Language lang) {
  const QDateTime time = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODateWithMs);
  // Text that is no ISO time is shown as stored, since an invalid QDateTime would give an empty
  // string.
  if (!time.isValid()) return QString::fromStdString(iso);
  const QLocale locale(lang == Language::af ? QLocale::Afrikaans : QLocale::English, QLocale::SouthAfrica);
  // A stored time ending in Z is UTC, so 10:00 reads 12:00 on a computer set to South African
  // time. The locale decides only how the time is written, not its zone.
  return locale.toString(time.toLocalTime(), QLocale::ShortFormat);
}

}  // namespace

PublishPanel::PublishPanel(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent) {
  // Wraps, so that the published controls never push the competition's name off a narrow window.
  auto* row = new FlowLayout(this, 8);
  row->setContentsMargins(0, 0, 0, 0);
  m_publish = new QPushButton(this);
  m_publishedAt = new QLabel(this);
  setLook(m_publishedAt, TextLook::small);
  m_copy = new QPushButton(this);
  setLook(m_copy, ButtonLook::secondary);
  m_open = new QPushButton(this);
  setLook(m_open, ButtonLook::secondary);
  m_remove = new QPushButton(this);
  setLook(m_remove, ButtonLook::danger);
  m_message = new QLabel(this);
  setLook(m_message, TextLook::small);
  m_message->setWordWrap(true);
  m_message->setTextFormat(Qt::PlainText);  // a server's message is shown as it came
  for (QWidget* widget : {static_cast<QWidget*>(m_publish), static_cast<QWidget*>(m_publishedAt),
                          static_cast<QWidget*>(m_copy), static_cast<QWidget*>(m_open),
                          static_cast<QWidget*>(m_remove)})
    row->addWidget(widget);
  row->addWidget(m_message);

  connect(m_publish, &QPushButton::clicked, this, &PublishPanel::publish);
  connect(m_copy, &QPushButton::clicked, this, &PublishPanel::copyLink);
  connect(m_open, &QPushButton::clicked, this, &PublishPanel::openSite);
  connect(m_remove, &QPushButton::clicked, this, &PublishPanel::askToUnpublish);
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] { render(); });
  // The buttons were made without text; this first call gives them their words and hides what only
  // a published page needs.
  render();
}

PublishPanel::~PublishPanel() = default;

void PublishPanel::showRecord(const CompetitionView& view) {
  // The view's pointers hold only until the next call, so they are renewed before the early
  // return, even when the publish state is the same and nothing is drawn.
  m_record = view.record;
  m_results = view.results;
  std::optional<PublishInfo> info = m_record ? m_record->competition.publish : std::nullopt;
  if (info == m_info) return;  // most calls: a keystroke elsewhere
  m_info = std::move(info);
  render();
}

void PublishPanel::reset() {
  if (!m_shown) return;
  m_shown.reset();
  render();
}

QString PublishPanel::publicAddress() const {
  // Without publish info there is no page yet; the empty text makes copyLink and openSite do
  // nothing.
  if (!m_info || !m_record) return {};
  return publicPageAddress(services().publishSettings().loadPublishSettings(),
                           QString::fromStdString(publishSlug(*m_record)));
}

void PublishPanel::publish() {
  // The results are needed as well as the record, because the document sent is built from both.
  if (m_busy || !m_record || !m_results) return;
  m_busy = true;
  m_shown.reset();
  render();
  // What is sent is the record as it is now; edits typed while it travels go with the next one.
  const PublishedResults document = buildPublishedResults(*m_record, *m_results);
  // Read from the very document that is sent, so the slug noted later is the one the server
  // received.
  const std::string slug = document.value("slug", std::string());
  AppServices& run = services();
  // The answer takes the id and slug by value, as the record pointer may have expired by then. The
  // services are held by reference and must outlive the request. With the panel gone an error has
  // nowhere to show, but a success is still recorded.
  publishResults(run.http(), run.publishSettings().loadPublishSettings(), run.session().session(), document,
                 [&run, panel = QPointer(this), id = m_record->id, slug](PublishResult<Json> answer) {
                   if (!answer.ok()) {
                     if (panel) panel->finish(errorMessage(answer.error()));
                     return;
                   }
                   PublishInfo info;
                   info.slug = slug;  // the page the server now holds, whatever the name became
                   info.publishedAt = run.clock().nowIso();
                   recordPublish(run, panel, id, std::move(info), QStringLiteral("publishedOk"));
                 });
}

void PublishPanel::askToUnpublish() {
  if (m_busy || !m_info) return;
  const Translate t = services().language().t();
  ConfirmOptions options;
  options.title = t(TextKey::unpublish);
  options.message = t(TextKey::confirmUnpublish);
  options.confirmLabel = t(TextKey::unpublish);
  options.danger = true;
  services().confirmer().ask(options, this, [this](bool confirmed) {
    // The question may stay open for a while, so unpublish checks again that a page is published
    // and no request is running.
    if (confirmed) unpublish();
  });
}

void PublishPanel::unpublish() {
  if (m_busy || !m_info || !m_record) return;
  m_busy = true;  // the last message stays until the answer replaces it
  render();
  AppServices& run = services();
  // The page is named by the slug noted when it was published, not by one worked out from the
  // record as it stands now.
  unpublishResults(run.http(), run.publishSettings().loadPublishSettings(), run.session().session(),
                   QString::fromStdString(m_info->slug),
                   [&run, panel = QPointer(this), id = m_record->id](PublishResult<Json> answer) {
                     if (!answer.ok()) {
                       if (panel) panel->finish(errorMessage(answer.error()));
                       return;
                     }
                     recordPublish(run, panel, id, std::nullopt, QStringLiteral("unpublishedOk"));
                   });
}

void PublishPanel::recordPublish(AppServices& services, QPointer<PublishPanel> panel, std::string id,
                                 std::optional<PublishInfo> info, QString okKey) {
  // The stored copy may hold a newer name than the record had at the press: only the stored
  // copy is changed, never the pressed record written back.
  auto apply = [info](Competition& competition) {
    if (!info) {
      competition.publish.reset();
      return;
    }
    // Starting from the info already there keeps its other fields through a republish; a first
    // publish starts from an empty one.
    PublishInfo kept = competition.publish.value_or(PublishInfo{});
    kept.slug = info->slug;
    kept.publishedAt = info->publishedAt;
    competition.publish = std::move(kept);
  };
  // The same function changes the stored copy here and the open record below, so it must depend on
  // nothing but the info it carries. It is captured by value because both run after this call may
  // have returned.
  services.edits().changeStored(
      id, apply, [&services, panel, id, apply, okKey](StoreResult<std::optional<CompetitionRecord>> saved) {
        // Listeners are told only when the store succeeded and gave back a record. This comes
        // before the panel check, because the stored record has changed even if the screen was
        // closed.
        if (saved.ok() && saved.value()) services.notices().notifyDataChanged(id);
        if (!panel) return;
        // The open screen takes the same change on its own record, keeping every newer edit.
        panel->changeCompetition([apply](const Competition& competition) {
          Competition changed = competition;
          apply(changed);
          return changed;
        });
        // The server has already done its part here, so a failed store is reported as not noted
        // rather than as a failed publish.
        panel->finish(saved.ok() ? Message{okKey, {}, false}
                                 : Message{QStringLiteral("publishNotNoted"), saved.error(), true});
      });
}

PublishPanel::Message PublishPanel::errorMessage(const PublishError& error) {
  // The server's own words go along only for the keys that publishErrorShowsMessage admits; for
  // the others the key's text stands alone.
  return Message{publishErrorTextKey(error.key),
                 publishErrorShowsMessage(error.key) ? error.message : QString(), true};
}

void PublishPanel::finish(std::optional<Message> message) {
  m_busy = false;
  m_shown = std::move(message);
  render();
}

void PublishPanel::copyLink() {
  const QString address = publicAddress();
  if (address.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(address);
  // A clipboard that did not take the text says nothing, and neither does the panel.
  if (clipboard->text() != address) return;
  m_shown = Message{QStringLiteral("linkCopied"), {}, false};
  render();
}

void PublishPanel::openSite() {
  const QString address = publicAddress();
  if (address.isEmpty()) return;
  services().files().openExternalUrl(
      address, [panel = QPointer(this)](HostResult<HostDone> opened) {
        // Success leaves the panel as it is; only a failure shows a message, and only while the
        // panel still exists.
        if (panel && !opened.ok())
          panel->finish(Message{QStringLiteral("openSiteFailed"), opened.error(), true});
      });
}

void PublishPanel::render() {
  const Translate t = services().language().t();
  const bool published = m_info.has_value();
  // A running request comes before the published state: making while busy, else republish for a
  // page that exists, else publish.
  m_publish->setText(t(m_busy ? TextKey::making : published ? TextKey::republish : TextKey::publish));
  m_publish->setToolTip(t(TextKey::publishHint));
  m_publish->setEnabled(!m_busy);
  m_publishedAt->setVisible(published);
  // m_info may be read only when published is true; the label is hidden otherwise and its old text
  // does no harm.
  if (published)
    m_publishedAt->setText(t(TextKey::publishedAt, {{"when", shownTime(m_info->publishedAt, t.language())}}));
  m_copy->setText(t(TextKey::copyLink));
  m_open->setText(t(TextKey::openSite));
  m_remove->setText(t(TextKey::unpublish));
  m_copy->setVisible(published);
  m_open->setVisible(published);
  m_remove->setVisible(published);
  // Taking down waits for a running request, just as publishing does; copying and opening need no
  // request and stay enabled.
  m_remove->setEnabled(!m_busy);
  if (!m_shown) {
    m_message->clear();
    m_message->hide();
    return;
  }
  m_message->setText(m_shown->key.isEmpty() ? m_shown->detail
                                            : textWithDetail(t, m_shown->key, m_shown->detail));
  // The label is used again for each message, so the look is set both ways: a success after a
  // failure has to lose the error look.
  switchLook(m_message, TextLook::error, m_shown->error);
  m_message->show();
}

}  // namespace kelvora
