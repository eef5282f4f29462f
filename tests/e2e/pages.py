"""Pages that leave site data and count what a browser kept: for the tests of the profile."""

COUNT = 40

# Leaves COUNT cookies and COUNT stored values named after ?who= while the page loads (the caption
# takes the title the document has when it is complete); the title says when all are written.
WRITER = """<!DOCTYPE html><html><head><title>schreibt</title><script>
const who = new URLSearchParams(location.search).get('who');
for (let i = 0; i < %d; i++) {
  document.cookie = who + '_' + i + '=v' + i + '; max-age=86400; path=/';
  localStorage.setItem(who + '_' + i, 'v' + i);
}
document.title = 'done ' + who;
</script></head><body></body></html>""" % COUNT

# The title counts, for each writer named in ?who= (comma-separated), its cookies and stored
# values: "a 40/40 b 0/0".
READER = """<!DOCTYPE html><html><head><title>liest</title><script>
const names = new URLSearchParams(location.search).get('who').split(',');
const cookies = document.cookie ? document.cookie.split('; ') : [];
document.title = names.map(n => n + ' ' + cookies.filter(c => c.startsWith(n + '_')).length + '/' +
    Object.keys(localStorage).filter(k => k.startsWith(n + '_')).length).join(' ');
</script></head><body></body></html>"""

PAGES = {"/writer.html": WRITER, "/reader.html": READER}


def reader_title(counts):
    """The caption the reader page gives for {who: (cookies, stored values)}."""
    return "Velmora  -  " + " ".join(f"{who} {c}/{s}" for who, (c, s) in counts.items())
