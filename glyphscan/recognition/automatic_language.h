#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "glyphscan/recognition/model_recognizer.h"
#include "glyphscan/recognition/picture_turn.h"
#include "glyphscan/recognition/reading_stages.h"
#include "glyphscan/recognition/reading_summary.h"
#include "glyphscan/recognition/script_models.h"
#include "glyphscan/recognition/text_language.h"
#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// How a picture is stored and what script its text is in.
struct OrientationAndScript {
    int uprightTurnDegrees = 0;  // the clockwise turn that sets the text upright
    std::string script;          // as the script detection names it: "Latin", "Han", ...
    // The detector's confidences, which grow with the text it saw: from about 0.4 for
    // two short lines of Chinese to 100 and more for a page.
    float orientationConfidence = 1.0f;
    float scriptConfidence = 1.0f;
};

// Below these, a detected orientation or script is taken for a guess and not acted on: scene
// photos without much text give 0.0 to 0.05.
inline constexpr float kTrustedOrientation = 0.3f;
inline constexpr float kTrustedScript = 0.1f;

class OrientationScriptDetector {
  public:
    virtual ~OrientationScriptDetector() = default;
    // std::nullopt when the picture holds too little text to tell, or the detection data is
    // not installed.
    virtual std::optional<OrientationAndScript> detect(const Picture& picture) = 0;
};

// The "automatic language detection" setting. Every picture is read with the English model
// first; when that reading does not stand (see baseReadingStands), or when most of its lines
// stand on end (text stored sideways, read line by line in the wrong order), the picture's
// orientation and script are detected, and it is read again upright, with the English model
// when it was only turned and with its script's model where one is installed, or with the model
// of the language the identifier names on that model's reading (see
// modelForIdentifiedLanguage). The better reading is kept. When the English reading is kept, each
// of its lines in doubt (see lineInDoubt) or left unread has its own script detected, and a line of
// another script than Latin is read again with that script's model: a picture that mixes scripts.
// Boxes always refer to the picture as stored. A script whose models are all missing keeps the
// English reading. With language detection off, the English reading is the result. Each picture
// read (as stored, turned upright, a line's crop) has its lines detected once, for all the models
// that read it, and is read as a whole page at most once by each request.
class AutomaticLanguageRecognizer final : public TextRecognizer {
  public:
    AutomaticLanguageRecognizer(ModelRecognizer& reader, OrientationScriptDetector& detector,
                                PhotoLineReader& photoReader,
                                TextLanguageIdentifier& languageIdentifier,
                                std::set<std::string> installedModels);

    Result<std::vector<TextObservation>, RecognitionError> recognize(
        const Picture& picture, const RecognitionSettings& settings) override;

  private:
    struct Reading {
        std::vector<TextObservation> observations = {};
        ReadingSummary summary = {};
        QuarterTurn turn = QuarterTurn::none;  // from the stored picture to the one read
        std::string model;                     // the model that read it
        // The doubtful lines the photo recogniser has still to reread (their observations hold
        // no candidate until then, and `summary` counts them unread), on `lines` of `picture`.
        // The English reading is read so until it is kept or compared: the photo recogniser
        // costs the most of it, and a picture of another script does not need it.
        std::optional<LineReading> left = std::nullopt;
        const Picture* picture = nullptr;
        const PictureLines* lines = nullptr;
    };

    // A whole-page reading made by one request.
    struct PageReading {
        ReadingRequest request;
        std::vector<TextObservation> observations;
    };

    // A picture read with one model after another (as stored, turned upright, or a line's
    // crop): its lines, detected once, and the whole-page readings made of it so far.
    struct PictureToRead {
        const Picture& picture;
        Result<PictureLines, RecognitionError> lines;
        std::vector<PageReading> pages;
    };

    // The picture with its lines detected.
    PictureToRead withLines(const Picture& picture, const RecognitionSettings& settings);
    // The picture read with the base model, its doubtful lines left for `finish`.
    Result<Reading, RecognitionError> readFirst(PictureToRead& target,
                                                const RecognitionSettings& settings);
    // The reading with the lines it left reread; nothing to do for one that left none.
    std::optional<RecognitionError> finish(Reading& reading);
    // The picture read with `model`; a whole-page reading it has already had by the same
    // request is given again, and a new one is added to `target.pages`.
    Result<std::vector<TextObservation>, RecognitionError> read(PictureToRead& target,
                                                                const RecognitionSettings& settings,
                                                                const ReadingModel& model);
    // The picture's detected lines enlarged to one size, as a probe stacks them (see
    // scriptProbe), and what is made of them, each at most once: the photo recogniser's
    // reading of them (hanVariant, sureLettersOf) and their probe with each line's paper evened
    // out (detectOnProbe, bestOnProbe).
    struct ProbeLines {
        std::vector<Picture> lines;
        std::optional<Result<std::vector<TextCandidate>, RecognitionError>> photoReading;
        std::optional<std::optional<Picture>> evenProbe;
    };
    ProbeLines probeLinesOf(const PictureToRead& target);
    const Result<std::vector<TextCandidate>, RecognitionError>& photoReadingOf(ProbeLines& sample);
    const std::optional<Picture>& evenProbeOf(const Picture& probe, ProbeLines& sample);
    // Simplified or traditional Chinese: the Tesseract models read either kind of text in the
    // character forms they were trained on, and each is sure of its reading; the photo
    // recogniser knows the forms of both. Its reading of the sample, where the language
    // identifier is sure that it is "zh" or "zh-Hant", names the model; `chosen` otherwise.
    ReadingModel hanVariant(ProbeLines& sample, const ReadingModel& chosen);
    // A model chosen on a probe, and how surely it was read there.
    struct ProbeChoice {
        std::optional<ReadingModel> model;
        // The surest reading of the probe made; std::nullopt when the choice read none.
        std::optional<double> confidence;
        // That reading's text, where it is the model's.
        std::string text;
    };
    // Whether candidates that all read a probe unsurely have other models compared with them.
    enum class Widening { whenUnsure, none };
    // How far a single Latin candidate is in doubt: not (it is taken as it is), of the alphabets
    // that look like Latin, or, where the English reading read nothing, of any script.
    enum class LatinDoubt { none, lookAlikes, anyScript };
    // Of the candidates, the one that reads the probe as a page with the highest
    // length-weighted confidence; a single candidate of a script other than Latin that reads it
    // with a confidence under 0.7, not clearly less surely than the base model, is compared
    // with every installed script model (unless `widening` is none), or only with those of the
    // alphabets that look like Latin where the photo recogniser reads the probe's lines,
    // `probeSample`, in Latin letters (sureLettersOf); not where the base model reads it
    // clearly more surely, and surely or with `english`, the English reading finished, having
    // read something. A single Latin candidate
    // is taken as it is, or, in doubt and read by the base model under 0.7, gives way to a model
    // of an alphabet that looks like Latin (Cyrillic, Greek) that reads it at 0.7 or more; in
    // doubt of any script, to any script's model that does, where none of those does and the
    // photo recogniser does not read the lines in Latin letters. No model when none reads it.
    ProbeChoice bestOnProbe(const Picture& probe, ProbeLines& probeSample,
                            const RecognitionSettings& settings,
                            std::vector<ReadingModel> candidates, LatinDoubt latinDoubt,
                            Reading* english, Widening widening = Widening::whenUnsure);
    // The orientation and script detection on the probe of the lines `sample`, or, where it
    // finds nothing there, on that probe with each line's paper evened out (evenlyLitProbe):
    // one threshold for the whole probe may find the letters of none of a photo's lines.
    std::optional<OrientationAndScript> detectOnProbe(const Picture& probe, ProbeLines& sample);
    // Whether the English reading, finished, read something (none given, or one that cannot
    // be finished, counts as having read something).
    bool readSomething(Reading* english);
    // The letters the photo recogniser, which knows Latin and Chinese ones, reads the probe's
    // lines (`sample`) in surely: Latin where at least half of the characters it reads are
    // Latin letters and digits of lines it reads with kSurePhotoLine or more, those lines
    // holding Latin letters and neither Han nor kana; Han or kana where at least half are Han
    // and kana of such lines, holding no Latin letter. The rest, unsure, is texture or letters
    // it does not know.
    enum class SureLetters { latin, hanOrKana, neither };
    SureLetters sureLettersOf(ProbeLines& sample);
    // The model that reads the probe of the lines as stored, turned over, at kSureOnProbe or
    // more, if one does: the models of the script detected on the turned probe surely (not of
    // the scripts the direction classifier knows where it found the lines upright), else, where
    // the line engine's turns were in doubt, of every script the classifier does not know.
    // Only those models read it: a picture no model reads costs one detection more, and a
    // reading by each of them where its turns were in doubt.
    std::optional<ProbeChoice> sureOnProbeTurnedOver(
        const Picture& storedProbe, const Result<PictureLines, RecognitionError>& lines,
        const RecognitionSettings& settings);
    // The script model to read a picture with, chosen on the probe of its lines (if it could
    // be made) from the script detected on it; `english` is finished where it counts.
    Result<ProbeChoice, RecognitionError> scriptModelOnProbe(
        const std::optional<Picture>& probe, ProbeLines& sample,
        const std::optional<OrientationAndScript>& script, const RecognitionSettings& settings,
        Reading& english);
    // The installed model of the Latin language other than English that the English reading,
    // as far as it is read, is surely in.
    std::optional<ReadingModel> otherLatinLanguageModel(const Reading& english);
    // The model of the Latin language the English reading's text is in, where the language
    // identifier is sure of one and it is installed: its data holds the language's letters and
    // words, and loads in a fraction of the Latin model's time and memory. `chosen` otherwise,
    // or when the text is English.
    ReadingModel latinLanguageModel(const Reading& english, const ReadingModel& chosen);
    Result<Reading, RecognitionError> readAgain(PictureToRead& upright,
                                                const RecognitionSettings& settings, Reading best,
                                                QuarterTurn turn,
                                                const std::optional<ReadingModel>& scriptModel);
    // An English model's reading of `target` read again with the model of the language its
    // text is in, where the language identifier is sure of one that is installed and reads
    // the Latin script; the language model's reading replaces it when it holds text.
    Result<Reading, RecognitionError> readInItsLanguage(PictureToRead& target,
                                                        const RecognitionSettings& settings,
                                                        Reading best);
    // Each line of a Latin reading in doubt read again with the model of its own script
    // where that reads it surely; `linesUpright`: the line engine turned none of the
    // picture's lines.
    void rereadLinesOfOtherScripts(const Picture& picture, const RecognitionSettings& settings,
                                   std::vector<TextObservation>& observations, bool linesUpright);

    ModelRecognizer& reader_;
    OrientationScriptDetector& detector_;
    PhotoLineReader& photoReader_;
    TextLanguageIdentifier& languageIdentifier_;
    std::set<std::string> installedModels_;
};

}  // namespace glyphscan
