#!/usr/bin/python3
"""Draws the pages the language benchmark reads: prose per language in several fonts and sizes.

    /usr/bin/python3 bench/glyphscan/draw_language_pages.py OUTPUT_DIR

Each picture is OUTPUT_DIR/<name>.png with its text in <name>.txt (one line per drawn line,
in reading order, right-to-left scripts in logical order) and a line in OUTPUT_DIR/pages.tsv:
name, split, language, font, size, kind. The split says what a figure may be tuned on:
"tune" pages use each script's first font at 16 and 28 px; "report" pages use the other fonts
at 13, 20 and 32 px, light on dark at 24 px, and a bold heading over 20 px prose, also
photographed. Kinds: page (four lines of prose), dark, heading, photo (the heading page as a
phone photographs it, make_ocr_sets.photograph, stored as JPEG and saved back as PNG), mixed
(English with lines of other scripts), dialog (a settings dialog of short labels at 13 px),
lines (two lines of other sentences, in fonts of their own: "tune" at 15, 18 and 24 px,
"report" in other fonts at 14, 21 and 30 px) and lines_photo (those photographed, at 22 and
19 px). Fonts: Debian fonts-dejavu-core,
fonts-liberation, fonts-freefont-ttf, fonts-noto-core, fonts-droid-fallback, fonts-nanum,
fonts-wqy-zenhei, fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-unfonts-core.
"""
import io
import os
import random
import sys
from types import SimpleNamespace

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ocr_sets import photograph  # noqa: E402

T = '/usr/share/fonts/truetype/'
DEJAVU = T + 'dejavu/DejaVuSans.ttf'
DEJAVU_BOLD = T + 'dejavu/DejaVuSans-Bold.ttf'
LIB_SERIF = T + 'liberation/LiberationSerif-Regular.ttf'
LIB_SANS = T + 'liberation/LiberationSans-Regular.ttf'
NOTO_SANS = T + 'noto/NotoSans-Regular.ttf'
NOTO_SANS_BOLD = T + 'noto/NotoSans-Bold.ttf'
NOTO_SERIF = T + 'noto/NotoSerif-Regular.ttf'
FREE_SERIF = T + 'freefont/FreeSerif.ttf'
FREE_SANS = T + 'freefont/FreeSans.ttf'
DROID = T + 'droid/DroidSansFallbackFull.ttf'
WQY = T + 'wqy/wqy-zenhei.ttc'
NANUM = T + 'nanum/NanumGothic.ttf'
NANUM_BOLD = T + 'nanum/NanumGothicBold.ttf'
NANUM_MYEONGJO = T + 'nanum/NanumMyeongjo.ttf'
UNBATANG = T + 'unfonts-core/UnBatang.ttf'
IPA_GOTHIC = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'
IPA_MINCHO = '/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf'
ARABIC = T + 'noto/NotoSansArabic-Regular.ttf'
ARABIC_BOLD = T + 'noto/NotoSansArabic-Bold.ttf'
NASKH = T + 'noto/NotoNaskhArabic-Regular.ttf'
HEBREW = T + 'noto/NotoSansHebrew-Regular.ttf'
HEBREW_BOLD = T + 'noto/NotoSansHebrew-Bold.ttf'
DEVANAGARI = T + 'noto/NotoSansDevanagari-Regular.ttf'
DEVANAGARI_BOLD = T + 'noto/NotoSansDevanagari-Bold.ttf'
THAI = T + 'noto/NotoSansThai-Regular.ttf'
THAI_BOLD = T + 'noto/NotoSansThai-Bold.ttf'
LOOPED_THAI = T + 'noto/NotoLoopedThai-Regular.ttf'

# Fonts by script: the first is tuned on, the others are reported; then the heading's font.
LATIN = ([DEJAVU, LIB_SERIF, NOTO_SERIF, FREE_SANS], NOTO_SANS_BOLD)
CYRILLIC_GREEK = ([DEJAVU, LIB_SERIF, NOTO_SANS, FREE_SERIF], NOTO_SANS_BOLD)
FONTS = {
    'latin': LATIN, 'cyrillic': CYRILLIC_GREEK, 'greek': CYRILLIC_GREEK,
    'hans': ([DROID, WQY], DROID), 'hant': ([DROID, WQY], DROID),
    'japanese': ([DROID, IPA_MINCHO, IPA_GOTHIC], DROID),
    'korean': ([NANUM, UNBATANG, NANUM_MYEONGJO], NANUM_BOLD),
    'arabic': ([ARABIC, NASKH], ARABIC_BOLD), 'hebrew': ([HEBREW, FREE_SERIF], HEBREW_BOLD),
    'devanagari': ([DEVANAGARI, FREE_SERIF], DEVANAGARI_BOLD),
    'thai': ([THAI, LOOPED_THAI], THAI_BOLD),
}

# Two lines of other sentences per language, in fonts of their own: tuned, then reported.
TWO_LINES = {
    'en': ('latin', ['Please send the signed forms before Friday',
                     'and keep a copy of the receipt for your records.']),
    'de': ('latin', ['Die Straßenbahn fährt heute nur bis zum Rathaus,',
                     'weil die Brücke über den Fluss gesperrt ist.']),
    'fr': ('latin', ['Nous avons réservé une table près de la fenêtre',
                     "pour fêter l'anniversaire de ma sœur."]),
    'es': ('latin', ['El tren de las ocho llegó con media hora de retraso',
                     'y los pasajeros esperaron en el andén.']),
    'pt': ('latin', ['A reunião foi adiada para a próxima semana,',
                     'porque metade da equipa está de férias.']),
    'it': ('latin', ['Il museo resterà chiuso per lavori fino a giugno,',
                     'ma il giardino è aperto tutti i giorni.']),
    'pl': ('latin', ['Wczoraj wieczorem spadł pierwszy śnieg,',
                     'a dzieci od rana lepią bałwana przed szkołą.']),
    'tr': ('latin', ['Yarın sabah erkenden yola çıkacağız,',
                     'çünkü köprüdeki trafik öğleden sonra çok ağır.']),
    'cs': ('latin', ['Příští týden se v knihovně koná přednáška', 'o historii českých hradů a zámků.']),
    'nl': ('latin', ['De bakker op de hoek verkoopt elke ochtend', 'vers brood en warme croissants.']),
    'vi': ('latin', ['Chiều nay trời mưa to nên chúng tôi ở nhà',
                     'và cùng nhau nấu một nồi phở thật ngon.']),
    'ru': ('cyrillic', ['Завтра утром мы поедем на вокзал,',
                        'чтобы встретить бабушку из Новосибирска.']),
    'uk': ('cyrillic', ['Минулого літа ми їздили до Карпат', 'і щодня ходили в гори по чорниці.']),
    'el': ('greek', ['Το πρωί πήγαμε στην αγορά για φρούτα', 'και επιστρέψαμε με γεμάτα καλάθια.']),
    'zh': ('hans', ['明天上午九点我们在图书馆门口集合', '请大家带好身份证和笔记本']),
    'zh_tw': ('hant', ['這家餐廳的牛肉麵非常有名', '每到週末門口總是排著長長的隊伍']),
    'ja': ('japanese', ['来週の月曜日から新しい仕事が始まります', '少し緊張していますが楽しみです']),
    'ko': ('korean', ['내일은 비가 온다고 하니 우산을 챙기세요', '저녁에는 친구들과 영화를 볼 예정입니다']),
    'ar': ('arabic', ['سنسافر غدا إلى المدينة لزيارة أقاربنا', 'ونعود في نهاية الأسبوع']),
    'he': ('hebrew', ['מחר בבוקר נצא לטיול בהרים', 'ונחזור הביתה לפני השקיעה']),
    'hi': ('devanagari', ['कल सुबह हम बाज़ार से सब्ज़ियाँ खरीदेंगे', 'और दोपहर को घर पर खाना बनाएँगे']),
    'th': ('thai', ['พรุ่งนี้เช้าเราจะไปตลาดเพื่อซื้อผลไม้', 'แล้วกลับบ้านก่อนเที่ยง']),
}
N = T + 'noto/'
DEJAVU_SERIF = T + 'dejavu/DejaVuSerif.ttf'
DEJAVU_CONDENSED = T + 'dejavu/DejaVuSansCondensed.ttf'
DEJAVU_MONO = T + 'dejavu/DejaVuSansMono.ttf'
DEJAVU_BOLD = T + 'dejavu/DejaVuSans-Bold.ttf'
FREE_MONO = T + 'freefont/FreeMono.ttf'
FREE_SERIF_BOLD = T + 'freefont/FreeSerifBold.ttf'
URW = '/usr/share/fonts/opentype/urw-base35/'
# The tuning fonts hold, besides the first ones, those that the scripts' detection and choice
# were later checked and mended on: monospaced, bold and geometric faces.
CYRILLIC_GREEK_LINES = ([DEJAVU_SERIF, LIB_SANS, DEJAVU_MONO, URW + 'NimbusSans-Regular.otf',
                         URW + 'URWGothic-Book.otf', T + 'liberation/LiberationMono-Regular.ttf'],
                        [NOTO_SERIF, FREE_SANS, DEJAVU_CONDENSED])
TWO_LINE_FONTS = {
    'latin': ([DEJAVU_SERIF, LIB_SANS, N + 'NotoSansMono-Regular.ttf'],
              [FREE_SERIF, N + 'NotoSans-Regular.ttf', DEJAVU_CONDENSED]),
    'cyrillic': CYRILLIC_GREEK_LINES, 'greek': CYRILLIC_GREEK_LINES,
    'hans': ([WQY], [DROID]), 'hant': ([WQY], [DROID]),
    'japanese': ([IPA_GOTHIC], [IPA_MINCHO]),
    'korean': ([T + 'unfonts-core/UnDotum.ttf', T + 'unfonts-core/UnGraphic.ttf',
                T + 'nanum/NanumBarunGothic.ttf', T + 'nanum/NanumSquareR.ttf',
                T + 'unfonts-core/UnDinaru.ttf'],
               [NANUM, UNBATANG]),
    'arabic': ([N + 'NotoKufiArabic-Regular.ttf', N + 'NotoSansArabic-Bold.ttf',
                N + 'NotoNaskhArabic-Bold.ttf', N + 'NotoKufiArabic-Bold.ttf', DEJAVU, FREE_MONO],
               [NASKH, ARABIC]),
    'hebrew': ([N + 'NotoSerifHebrew-Regular.ttf', DEJAVU, DEJAVU_BOLD, FREE_MONO,
                N + 'NotoRashiHebrew-Regular.ttf', N + 'NotoSansHebrew-Bold.ttf', FREE_SERIF_BOLD],
               [HEBREW, FREE_SANS]),
    'devanagari': ([N + 'NotoSerifDevanagari-Regular.ttf', N + 'NotoSansDevanagari-Bold.ttf',
                    N + 'NotoSerifDevanagari-Bold.ttf', T + 'freefont/FreeSansBold.ttf',
                    FREE_SERIF_BOLD],
                   [DEVANAGARI, FREE_SANS]),
    'thai': ([N + 'NotoSerifThai-Regular.ttf', N + 'NotoSansThai-Bold.ttf',
              N + 'NotoLoopedThai-Bold.ttf', N + 'NotoSerifThai-Bold.ttf', FREE_SERIF_BOLD],
             [THAI, LOOPED_THAI]),
}

# Text of our own: a heading and four lines of prose per language.
TEXTS = {
    'en': ('latin', 'Notes from the Valley', [
        'The old bridge over the river was closed', 'for repairs during most of the summer,',
        'so the farmers drove their carts around', 'through the village and the long hill road.']),
    'de': ('latin', 'Über den Winter', [
        'Im Dezember schneite es so stark, dass', 'die Straßen tagelang gesperrt blieben.',
        'Die Kinder bauten große Schneemänner', 'und tranken danach heißen Kakao in der Küche.']),
    'fr': ('latin', 'Le marché du samedi', [
        'Chaque samedi, les habitants du quartier', 'se retrouvent au marché près de l’église',
        'pour acheter des légumes frais, du pain', 'et quelques fleurs pour décorer la maison.']),
    'es': ('latin', 'Un viaje al norte', [
        'El verano pasado viajamos en tren hasta', 'una pequeña ciudad junto al mar, donde',
        'comimos pescado fresco cada día y los', 'niños aprendieron a nadar en la bahía.']),
    'pt': ('latin', 'A casa da avó', [
        'A casa da minha avó ficava no alto de', 'uma colina, cercada de laranjeiras e de',
        'um jardim onde as galinhas corriam à', 'vontade enquanto ela preparava o almoço.']),
    'it': ('latin', 'La bottega in piazza', [
        'In piazza c’era una piccola bottega dove', 'il fornaio vendeva pane caldo e biscotti,',
        'e ogni mattina i bambini si fermavano lì', 'prima di andare a scuola con gli amici.']),
    'nl': ('latin', 'Fietsen langs het kanaal', [
        'Op zondag fietsen we vaak langs het kanaal', 'naar het dorp van mijn grootouders, waar',
        'we koffie drinken met appeltaart en daarna', 'samen een wandeling maken door de polder.']),
    'pl': ('latin', 'Wieczór nad jeziorem', [
        'Wieczorem usiedliśmy na drewnianym pomoście', 'i patrzyliśmy, jak słońce zachodzi za lasem.',
        'Żaby rechotały w trzcinach, a ciepły wiatr', 'niósł zapach świeżo skoszonej łąki.']),
    'cs': ('latin', 'Cesta do hor', [
        'Během prázdnin jsme jeli vlakem do hor,', 'kde jsme každý den chodili na dlouhé túry.',
        'Večer jsme seděli u ohně, opékali buřty', 'a poslouchali, jak děda vypráví příběhy.']),
    'tr': ('latin', 'Deniz kenarında bir gün', [
        'Sabah erkenden kalkıp sahile indik ve', 'balıkçıların ağlarını topladığını izledik.',
        'Öğle yemeğinde ızgara balık yedik, sonra', 'çocuklar kumdan şatolar yapıp güneşlendi.']),
    'vi': ('latin', 'Chợ nổi buổi sáng', [
        'Sáng sớm, chúng tôi đi thuyền ra chợ nổi', 'để mua trái cây tươi và uống cà phê sữa.',
        'Những người bán hàng rao to trên sông,', 'còn trẻ em thì vẫy tay chào khách du lịch.']),
    'ru': ('cyrillic', 'Зима в деревне', [
        'Зимой в деревне было тихо и холодно,', 'дети катались на санках с высокой горы,',
        'а старики сидели у печки и пили чай', 'с вареньем, вспоминая прошлые годы.']),
    'uk': ('cyrillic', 'Осінь у саду', [
        'Восени ми збирали яблука та груші', 'у бабусиному саду біля старої хати,',
        'а ввечері пекли пиріжки з вишнями', 'і слухали, як шумить дощ за вікном.']),
    'el': ('greek', 'Καλοκαίρι στο χωριό', [
        'Το καλοκαίρι πηγαίναμε στο χωριό,', 'όπου η γιαγιά μας έφτιαχνε γλυκά',
        'και ο παππούς μας έλεγε ιστορίες', 'για τη θάλασσα και τους ψαράδες.']),
    'zh': ('hans', '周末的公园', [
        '星期天早上天气很好，我们带着孩子', '去附近的公园散步，看见很多老人',
        '在湖边打太极拳，还有人在唱歌跳舞，', '晚上回家以后大家都觉得很开心。']),
    'zh_tw': ('hant', '週末的公園', [
        '星期天早上天氣很好，我們帶著孩子', '去附近的公園散步，看見很多老人',
        '在湖邊打太極拳，還有人在唱歌跳舞，', '晚上回家以後大家都覺得很開心。']),
    'ja': ('japanese', '週末の公園', [
        '日曜日の朝は天気がよかったので、', '子どもたちと近くの公園へ散歩に行きました。',
        '池のそばでは多くの人が体操をしていて、', '帰り道に小さな店でパンを買いました。']),
    'ko': ('korean', '주말의 공원', [
        '일요일 아침에는 날씨가 좋아서', '아이들과 함께 가까운 공원에 갔습니다.',
        '호숫가에서는 많은 사람들이 운동을 하고', '돌아오는 길에 작은 가게에서 빵을 샀습니다.']),
    'ar': ('arabic', 'يوم في السوق', [
        'ذهبنا صباح يوم الجمعة إلى السوق القديم', 'واشترينا الخبز والفواكه والخضار الطازجة',
        'ثم جلسنا في مقهى صغير نشرب الشاي', 'ونتحدث مع الأصدقاء حتى وقت الظهيرة']),
    'he': ('hebrew', 'יום בשוק', [
        'ביום שישי בבוקר הלכנו לשוק הישן', 'וקנינו לחם טרי ופירות וירקות',
        'אחר כך ישבנו בבית קפה קטן ושתינו', 'תה עם חברים עד שעות הצהריים']),
    'hi': ('devanagari', 'गाँव की सुबह', [
        'सुबह होते ही गाँव के लोग खेतों की ओर', 'चल पड़ते हैं और बच्चे स्कूल जाने की',
        'तैयारी करते हैं, जबकि दादी आँगन में', 'बैठकर सबके लिए गरम चाय बनाती हैं।']),
    'th': ('thai', 'ตลาดเช้า', [
        'ทุกเช้าวันเสาร์ชาวบ้านจะไปตลาด', 'เพื่อซื้อผักผลไม้และขนมสดใหม่',
        'แม่ค้าหลายคนยิ้มทักทายลูกค้า', 'แล้วเด็กๆก็วิ่งเล่นอยู่ใกล้ร้าน']),
}

MIXED = [
    ('Reading list for the spring term', DEJAVU),
    ('Война и мир — Лев Толстой', DEJAVU),
    ('紅樓夢 和 西遊記 是 中国 古典 小说', DROID),
    ('ノルウェイの森 村上春樹', DROID),
    ('Η Οδύσσεια του Ομήρου', DEJAVU),
    ('and two more titles from the library.', DEJAVU),
]

DIALOGS = {
    'en': ['Settings', 'Show hidden files', 'Close windows on exit', 'Language', 'Apply'],
    'de': ['Einstellungen', 'Versteckte Dateien anzeigen', 'Fenster beim Schließen', 'Größe ändern', 'Übernehmen'],
    'fr': ['Paramètres', 'Afficher les fichiers cachés', 'Fermer les fenêtres', 'Langue', 'Appliquer'],
    'ru': ['Настройки', 'Показывать скрытые файлы', 'Закрывать окна при выходе', 'Язык', 'Применить'],
    'zh': ['设置', '显示隐藏文件', '退出时关闭窗口', '语言', '应用'],
    'ja': ['設定', '隠しファイルを表示する', '終了時にウィンドウを閉じる', '言語', '適用'],
    'ko': ['설정', '숨김 파일 보기', '종료할 때 창 닫기', '언어', '적용'],
}
DIALOG_FONTS = {'latin': DEJAVU, 'cyrillic': DEJAVU, 'hans': DROID, 'japanese': DROID,
                'korean': NANUM}


def font_at(path, size):
    return ImageFont.truetype(path, size)


def holds(path, text):
    """Whether the font draws every character of the text, none as its box for a missing one."""
    font = font_at(path, 32)
    missing = font.getmask('\U000F0000')
    box = (missing.size, bytes(missing))
    for character in set(text):
        if character.isspace():
            continue
        mask = font.getmask(character)
        if (mask.size, bytes(mask)) == box:
            return False
    return True


def direction(script):
    return 'rtl' if script in ('arabic', 'hebrew') else None


def draw_lines(rows, ink=0, paper=255):
    """rows: (text, font, script); one line each, spaced by 1.6 times its size."""
    margin = 24
    heights = [int(font.size * 1.6) for _, font, _ in rows]
    width = max(int(font.getlength(text, direction=direction(script))) for text, font, script in rows)
    picture = Image.new('L', (width + 2 * margin, sum(heights) + 2 * margin), paper)
    draw = ImageDraw.Draw(picture)
    top = margin
    for (text, font, script), height in zip(rows, heights):
        rtl = direction(script)
        x = margin + (width - int(font.getlength(text, direction=rtl)) if rtl else 0)
        draw.text((x, top), text, font=font, fill=ink, direction=rtl)
        top += height
    return picture


def photographed(page, seed):
    """The page as a phone photographs it: perspective, uneven light, blur, noise, JPEG at 60-80."""
    rng = random.Random(seed)
    shot = photograph(rng, SimpleNamespace(image=page.convert('RGB')),
                      (round(page.width * 1.4), round(page.height * 1.9)))
    compressed = io.BytesIO()
    shot.save(compressed, 'JPEG', quality=rng.randint(60, 80))
    return Image.open(compressed)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    listing = []

    def save(name, picture, lines, split, language, font, size, kind):
        picture.save(os.path.join(out, name + '.png'), optimize=True)
        with open(os.path.join(out, name + '.txt'), 'w', encoding='utf-8') as text:
            text.write('\n'.join(lines) + '\n')
        listing.append('\t'.join([name, split, language, os.path.basename(font), str(size), kind]))

    for language, (script, heading, prose) in TEXTS.items():
        fonts, bold = FONTS[script]
        # A font that lacks some of the language's letters (Liberation Serif has no ơ, ư, ...)
        # would draw boxes that no reader could read.
        tuned, reported = fonts[0], [font for font in fonts[1:] if holds(font, ''.join(prose))]
        for size in (16, 28):
            rows = [(line, font_at(tuned, size), script) for line in prose]
            save('%s_tune_%d' % (language, size), draw_lines(rows), prose, 'tune', language, tuned,
                 size, 'page')
        for font in reported:
            for size in (13, 20, 32):
                rows = [(line, font_at(font, size), script) for line in prose]
                save('%s_%s_%d' % (language, os.path.basename(font).split('.')[0], size),
                     draw_lines(rows), prose, 'report', language, font, size, 'page')
        font = reported[0]
        rows = [(line, font_at(font, 24), script) for line in prose]
        save('%s_dark_24' % language, draw_lines(rows, ink=235, paper=30), prose, 'report',
             language, font, 24, 'dark')
        rows = [(heading, font_at(bold, 32), script)] + [(line, font_at(font, 20), script)
                                                          for line in prose]
        save('%s_heading_20' % language, draw_lines(rows), [heading] + prose, 'report', language,
             font, 20, 'heading')
        save('%s_photo_20' % language, photographed(draw_lines(rows), 'photo-' + language),
             [heading] + prose, 'report', language, font, 20, 'photo')

    for size, split in ((28, 'tune'), (20, 'report')):
        rows = [(text, font_at(font, size), 'latin') for text, font in MIXED]
        save('mixed_%d' % size, draw_lines(rows), [text for text, _ in MIXED], split, 'mixed',
             DEJAVU, size, 'mixed')

    for language, labels in DIALOGS.items():
        script = TEXTS[language][0]
        font = DIALOG_FONTS[script]
        rows = [(label, font_at(font, 13), script) for label in labels]
        save('%s_dialog_13' % language, draw_lines(rows, ink=20, paper=240), labels, 'report',
             language, font, 13, 'dialog')

    for language, (script, lines) in TWO_LINES.items():
        tuned, reported = TWO_LINE_FONTS[script]
        for split, fonts, sizes, photo_size in (('tune', tuned, (15, 18, 24), 22),
                                                 ('report', reported, (14, 21, 30), 19)):
            for font in (font for font in fonts if holds(font, ''.join(lines))):
                stem = '%s_lines_%s' % (language, os.path.basename(font).split('.')[0])
                for size in sizes:
                    rows = [(line, font_at(font, size), script) for line in lines]
                    save('%s_%d' % (stem, size), draw_lines(rows), lines, split, language, font,
                         size, 'lines')
                page = draw_lines([(line, font_at(font, photo_size), script) for line in lines])
                save(stem + '_photo', photographed(page, 'lines-' + stem), lines, split, language,
                     font, photo_size, 'lines_photo')

    with open(os.path.join(out, 'pages.tsv'), 'w', encoding='utf-8') as table:
        table.write('\n'.join(listing) + '\n')


if __name__ == '__main__':
    main()
